include_guard(GLOBAL)
# orbell_test(<target> SOURCES ... [LIBS ...] [LABELS ...] [DEFINES ...] [TEST_PREFIX prefix])
# A GoogleTest program linked with the testkit; each test case is its own CTest test. Per-model programs
# built from one source list give a TEST_PREFIX ("modelA.") so their test names stay apart.
function(orbell_test target)
  cmake_parse_arguments(A "" "TEST_PREFIX" "SOURCES;LIBS;LABELS;DEFINES" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE testkit winplat GTest::gtest GTest::gmock ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "${A_TEST_PREFIX}")
  # Labels go on the folder: a list passed through the discovered tests' properties loses all but its first.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABELS})
endfunction()
