# vsk_add_test(NAME name SOURCES ... [LIBS ...] [GUI] [SERIAL] [TIMEOUT s])
#
# One helper registers every test program, native or Windows. A native test
# runs directly; a Windows test runs under Wine through the cross-compiling
# emulator. GUI tests need the Xvfb display that `./vsk test` starts; they
# share the display and so never run at the same time as each other.
# SERIAL tests run alone (they use the whole registry, as the registry
# editor's full export does).
function(vsk_add_test)
  cmake_parse_arguments(T "GUI;SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gtest gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(WIN32 AND T_GUI)
    target_link_options(${T_NAME} PRIVATE -mwindows -mconsole)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(WIN32)
    # The prefix sits beside the build folder: build/win32 -> build/wine.
    get_filename_component(prefix ${CMAKE_BINARY_DIR}/../wine ABSOLUTE)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "WINEPREFIX=${prefix}")
  endif()
  if(T_GUI)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK xdisplay)
  endif()
  if(T_SERIAL)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()
