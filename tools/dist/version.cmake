# The release version of VERSION in a binary's version resource. Included by
# the Windows build (tools/dist/dist.cmake) and usable by any project of this
# tree, such as the x86 build of the extension:
#
#   include(<source root>/tools/dist/version.cmake)
#   korv_version_resource(korvext32 korvext32.dll)
#
# korv_version_header(<target> <file name>): generates korv_version.h for the
# target's resource scripts (version numbers, version text, file name).
# korv_version_resource(<target> <file name>): that, plus shellext/version.rc.
set(KORV_VERSION_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(korv_version_header target filename)
  get_filename_component(root ${KORV_VERSION_CMAKE_DIR}/../.. ABSOLUTE)
  file(STRINGS ${root}/VERSION KORV_VERSION LIMIT_COUNT 1)
  string(REPLACE "." ";" parts "${KORV_VERSION}.0.0")
  list(GET parts 0 KORV_VERSION_MAJOR)
  list(GET parts 1 KORV_VERSION_MINOR)
  list(GET parts 2 KORV_VERSION_PATCH)
  set(KORV_VERSION_FILENAME ${filename})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-version)
  configure_file(${KORV_VERSION_CMAKE_DIR}/korv_version.h.in ${dir}/korv_version.h @ONLY)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

function(korv_version_resource target filename)
  get_filename_component(root ${KORV_VERSION_CMAKE_DIR}/../.. ABSOLUTE)
  korv_version_header(${target} ${filename})
  target_sources(${target} PRIVATE ${root}/shellext/version.rc)
endfunction()
