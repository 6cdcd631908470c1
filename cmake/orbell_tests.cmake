include_guard(GLOBAL)
# orbell_test(<target> SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest program linked with the testkit; each test case is its own CTest test.
function(orbell_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;DEFINES" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE testkit winplat GTest::gtest GTest::gmock ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${A_LABELS}")
endfunction()
