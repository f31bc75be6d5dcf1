# Project headers are reached with -iquote only: sys/types.h and friends must
# not shadow the system's <sys/...> headers.
#
# korv_module(<target> DIR <dir> [DEPS ...] [SYSTEM_LIBS ...])
# A static library of every .cpp in <dir> (not its sub-folders). A folder that
# holds no sources yet becomes an interface library, so that the tree builds
# while rooms are still empty.
function(korv_module target)
  cmake_parse_arguments(M "" "DIR" "DEPS;SYSTEM_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_compile_options(${target} PUBLIC -iquote ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} ${M_SYSTEM_LIBS})
    target_compile_options(${target} PRIVATE ${KORV_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    target_compile_options(${target} INTERFACE -iquote ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS} ${M_SYSTEM_LIBS})
  endif()
endfunction()

# korv_test_folder(<folder> <prefix> [LIBS ...]): one test program per sub-folder of
# <folder>, made of every .cpp in it, run by CTest (under Wine when
# cross-compiling). Names: <prefix>_<sub-folder>.
function(korv_test_folder folder prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB subs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${folder}/*)
  foreach(sub ${subs})
    if(IS_DIRECTORY ${sub})
      get_filename_component(name ${sub} NAME)
      file(GLOB sources CONFIGURE_DEPENDS ${sub}/*.cpp)
      if(sources)
        set(exe ${prefix}_${name})
        add_executable(${exe} ${sources})
        # A folder may name the libraries it needs (KORV_TEST_LIBS_<name>), so
        # that building its tests builds nothing else.
        if(DEFINED KORV_TEST_LIBS_${name})
          target_link_libraries(${exe} PRIVATE ${KORV_TEST_LIBS_${name}} korv_gtest_main)
        else()
          target_link_libraries(${exe} PRIVATE ${T_LIBS} korv_gtest_main)
        endif()
        target_compile_options(${exe} PRIVATE ${KORV_WARNINGS})
        target_compile_definitions(${exe} PRIVATE
          KORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORV_BINARY_DIR="${CMAKE_BINARY_DIR}")
        add_test(NAME ${exe} COMMAND ${exe})
        set_tests_properties(${exe} PROPERTIES TIMEOUT 600)
      endif()
    endif()
  endforeach()
endfunction()
