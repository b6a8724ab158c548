# hush_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [THREADED])
# Builds one GoogleTest executable and registers its cases with CTest.
# THREADED suites also run in the ThreadSanitizer build (label "threaded").
function(hush_add_test)
  cmake_parse_arguments(T "THREADED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT HUSH_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # One label per suite: gtest_discover_tests cannot carry a label list.
  if(T_THREADED)
    set(labels "threaded")
  else()
    set(labels "unit")
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${labels} DISCOVERY_TIMEOUT 60)
endfunction()
