include_guard(GLOBAL)
# orbell_test(<target> SOURCES ... [LIBS ...] [LABELS ...] [DEFINES ...] [INCLUDES ...] [RESOURCES file.rc]
#             [TEST_PREFIX prefix] [TEST_LABEL label] [PROCESSORS n])
# A GoogleTest program linked with the testkit; each test case is its own CTest test. LABELS go on the
# test folder (every test discovered in it); TEST_LABEL, a single label, on this program's tests alone
# (orbell_per_model gives modelA / modelB). RESOURCES: the program's own images, reached through
# GetModuleHandleW(NULL). PROCESSORS: the share of the machine each test takes from a parallel run (tests
# that run a whole machine of programs: fewer of them at once keep their bounded waits meaningful).
function(orbell_test target)
  cmake_parse_arguments(A "" "TEST_PREFIX;TEST_LABEL;RESOURCES;PROCESSORS" "SOURCES;LIBS;LABELS;DEFINES;INCLUDES"
                        ${ARGN})
  if(NOT A_PROCESSORS)
    set(A_PROCESSORS 1)
  endif()
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE testkit winplat GTest::gtest GTest::gmock ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  endif()
  if(A_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_INCLUDES})
  endif()
  if(A_RESOURCES)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    orbell_resources(${target} ${A_RESOURCES})
  endif()
  # A list passed through the discovered tests' properties loses all but its first: one label there,
  # the rest on the folder.
  if(A_TEST_LABEL)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_PREFIX "${A_TEST_PREFIX}" PROPERTIES LABELS ${A_TEST_LABEL} PROCESSORS ${A_PROCESSORS})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_PREFIX "${A_TEST_PREFIX}" PROPERTIES PROCESSORS ${A_PROCESSORS})
  endif()
  set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABELS})
endfunction()
