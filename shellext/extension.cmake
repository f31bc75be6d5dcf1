# The extension's targets, shared by the x64 build (shellext/CMakeLists.txt)
# and the x86 build (shellext/x86/CMakeLists.txt). `root` is the source tree.
#
# korv_extension(<dll> <parts> ROOT <root>): <parts> is a static library of
# every source but the entry points, which the Windows tests link as well;
# <dll> adds the entry points, the .def file (exactly the four exports) and
# the bitmap resource.
function(korv_extension dll parts)
  cmake_parse_arguments(E "" "ROOT" "" ${ARGN})
  set(dir ${E_ROOT}/shellext)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM sources ${dir}/dll_entry.cpp)
  add_library(${parts} STATIC ${sources})
  target_compile_options(${parts} PUBLIC -iquote ${E_ROOT} PRIVATE ${KORV_WARNINGS})
  target_link_libraries(${parts} PUBLIC korv_lang korv_sys_platform korv_sys
                        ole32 uuid shlwapi shell32 advapi32 user32 gdi32 uxtheme)

  add_library(${dll} SHARED ${dir}/dll_entry.cpp ${dir}/korvext.rc ${dir}/korvext.def)
  set_target_properties(${dll} PROPERTIES PREFIX "" OUTPUT_NAME ${dll})
  target_link_libraries(${dll} PRIVATE ${parts})
  target_compile_options(${dll} PRIVATE ${KORV_WARNINGS})
  # Undecorated export names; on x86 the .def names resolve to their stdcall
  # symbols (DllCanUnloadNow@0), which --enable-stdcall-fixup accepts quietly.
  target_link_options(${dll} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
endfunction()
