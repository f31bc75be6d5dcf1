# Release pieces of the Windows build: the version resources of both
# binaries, the user guide kv.pdf, the release zip and the installer.
#
#   guide  kv.pdf from docs/guide.rst, with screenshots of the real window
#          taken under Xvfb (part of the default build)
#   dist   dist/korvane-<version>-x64.zip and dist/korvane-<version>-setup.exe
set(KORV_DIST_DIR ${CMAKE_CURRENT_LIST_DIR})

# --- version ---------------------------------------------------------------
include(${KORV_DIST_DIR}/version.cmake)
korv_version_header(korvapp korvapp.exe)
korv_version_resource(korvext korvext.dll)

# --- user guide ------------------------------------------------------------
set(guide_dir ${CMAKE_BINARY_DIR}/docs)
set(guide_pdf ${guide_dir}/kv.pdf)
add_custom_command(
  OUTPUT ${guide_dir}/guide.rst
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/guide.rst -DOUT=${guide_dir}/guide.rst
          -DPROJECT_VERSION=${PROJECT_VERSION} -P ${KORV_DIST_DIR}/configure-text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide.rst ${KORV_DIST_DIR}/configure-text.cmake
  VERBATIM)
file(GLOB guide_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*)

# The screenshots come from the demo run (tools/run-demo.sh), which uses a
# Wine prefix of its own and Xvfb; DISPLAY is cleared so that it never opens
# the window on a developer's desktop and waits for it to be closed.
# The guide uses the 144 DPI pictures (sharp in print); each pair below is
# the demo run's file name and the name that docs/guide.rst refers to.
set(guide_shot_pairs
  korvapp-144dpi.png main-window-144dpi.png
  korvapp-file-144dpi.png file-page-144dpi.png
  korvapp-file-advanced-144dpi.png file-page-offset-144dpi.png
  korvapp-folder-144dpi.png folder-page-144dpi.png
  korvapp-folder-advanced-144dpi.png folder-page-advanced-144dpi.png
  korvapp-settings-144dpi.png settings-page-144dpi.png
  korvapp-about-144dpi.png about-page-144dpi.png
  filter-file-attributes-144dpi.png file-filter-attributes-144dpi.png
  filter-file-names-144dpi.png file-filter-names-144dpi.png
  filter-folder-names-144dpi.png folder-filter-names-144dpi.png)
set(guide_shots)
set(guide_shot_copies)
while(guide_shot_pairs)
  list(POP_FRONT guide_shot_pairs taken named)
  list(APPEND guide_shots ${guide_dir}/screens/${named})
  list(APPEND guide_shot_copies
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/${taken} ${guide_dir}/screens/${named})
endwhile()
add_custom_command(
  OUTPUT ${guide_shots}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${CMAKE_SOURCE_DIR}/tools/run-demo.sh ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${guide_dir}/screens
  ${guide_shot_copies}
  DEPENDS korvapp korv_demo_driver korv_filter_demo ${CMAKE_SOURCE_DIR}/tools/run-demo.sh
  COMMENT "Screenshots of korvapp and its filter dialogs for the user guide (Xvfb)"
  VERBATIM)

add_custom_command(
  OUTPUT ${guide_pdf}
  COMMAND rst2pdf --stylesheets=${CMAKE_SOURCE_DIR}/docs/guide.yaml
          --output=${guide_pdf} ${guide_dir}/guide.rst
  WORKING_DIRECTORY ${guide_dir}
  DEPENDS ${guide_dir}/guide.rst ${guide_inputs} ${guide_shots}
  COMMENT "User guide kv.pdf"
  VERBATIM)
add_custom_target(guide ALL DEPENDS ${guide_pdf})

# --- release zip and installer ---------------------------------------------
set(dist_dir ${CMAKE_BINARY_DIR}/dist)
set(stage ${dist_dir}/Korvane-${PROJECT_VERSION})
set(dist_zip ${dist_dir}/korvane-${PROJECT_VERSION}-x64.zip)
set(dist_setup ${dist_dir}/korvane-${PROJECT_VERSION}-setup.exe)
set(stage_mark ${dist_dir}/staged-${PROJECT_VERSION}.stamp)

# korvext32.dll, the extension for 32-bit programs, is built as an external
# project of the extension's CMake list. Once that target exists it is part
# of every release; before, the release is made without it.
set(ext32 ${CMAKE_BINARY_DIR}/shellext/korvext32.dll)
set(stage_files
  $<TARGET_FILE:korvapp> $<TARGET_FILE:korvext> ${guide_pdf}
  ${KORV_DIST_DIR}/LICENSE.txt ${KORV_DIST_DIR}/README.txt)
set(stage_deps korvapp korvext guide)
set(nsis_defines)
if(TARGET korvext32)
  list(APPEND stage_files ${ext32})
  list(APPEND stage_deps korvext32 ${ext32})
  list(APPEND nsis_defines -DWITH_EXT32)
else()
  message(STATUS "korvext32 is not part of this tree: releases are made without korvext32.dll")
endif()
set(stage_lang ${CMAKE_SOURCE_DIR}/lang/messages.sample.ini ${CMAKE_SOURCE_DIR}/lang/TRANSLATING.md)

add_custom_command(
  OUTPUT ${stage_mark}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/lang
  COMMAND ${CMAKE_COMMAND} -E copy ${stage_files} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${stage_lang} ${stage}/lang
  COMMAND ${CMAKE_COMMAND} -E touch ${stage_mark}
  DEPENDS ${stage_deps} ${stage_files} ${stage_lang}
  COMMENT "Release files in ${stage}"
  VERBATIM)

# The zip holds the staged folder, Korvane-<version>, as it is.
add_custom_command(
  OUTPUT ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${dist_zip} --format=zip -- Korvane-${PROJECT_VERSION}
  WORKING_DIRECTORY ${dist_dir}
  DEPENDS ${stage_mark}
  COMMENT "Release zip ${dist_zip}"
  VERBATIM)

add_custom_command(
  OUTPUT ${dist_setup}
  COMMAND makensis -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DOUTFILE=${dist_setup}
          ${nsis_defines} ${KORV_DIST_DIR}/korvane.nsi
  DEPENDS ${stage_mark} ${KORV_DIST_DIR}/korvane.nsi
  COMMENT "Installer ${dist_setup}"
  VERBATIM)

add_custom_target(dist DEPENDS ${dist_zip} ${dist_setup})

# The installer test (tests/win/dist) installs, runs and uninstalls the
# product for real. It changes the machine-wide registration and the user's
# settings key, so it runs alone among the programs that use them. Shortcuts
# made under Wine would otherwise appear in the Linux desktop's menus.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korv_dist_test_setup)
function(korv_dist_test_setup)
  if(NOT TARGET win_dist)
    return()
  endif()
  target_sources(win_dist PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/app/child_process.cpp)
  target_link_libraries(win_dist PRIVATE version)
  target_compile_definitions(win_dist PRIVATE
    KORV_SETUP_EXE="${dist_setup}" KORV_STAGE_DIR="${stage}"
    KORV_RELEASE_VERSION="${PROJECT_VERSION}" $<$<TARGET_EXISTS:korvext32>:KORV_WITH_EXT32>)
  add_dependencies(win_dist dist korv_demo_driver)
  set_tests_properties(win_dist PROPERTIES
    RESOURCE_LOCK korvane_session
    ENVIRONMENT "WINEDLLOVERRIDES=winemenubuilder.exe=d")
endfunction()
