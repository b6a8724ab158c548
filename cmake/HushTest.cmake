# hush_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [THREADED] [ALONE])
# Builds one GoogleTest executable and registers its cases with CTest.
# THREADED suites also run in the ThreadSanitizer build (label "threaded").
# ALONE suites run while no other test does: they time answers in
# milliseconds, which a machine busy with the rest of the suite distorts.

# Every test case has a time limit, so that a hang fails within seconds
# instead of holding the whole run (the slowest case takes a few seconds,
# under ThreadSanitizer too).
set(HUSH_TEST_TIMEOUT 30 CACHE STRING "Seconds one test case may run")
function(hush_add_test)
  cmake_parse_arguments(T "THREADED;ALONE" "NAME" "SOURCES;LIBS" ${ARGN})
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
  set(serial FALSE)
  if(T_ALONE)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${labels} TIMEOUT ${HUSH_TEST_TIMEOUT}
                       RUN_SERIAL ${serial} DISCOVERY_TIMEOUT 60)
endfunction()
