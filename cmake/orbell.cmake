# Build helpers for the package's deliverables and everything built beside them.
#
#   orbell_dll(<target> NAME <WinName> SOURCES ... [EXPORTS file.def] [RESOURCES file.rc] [LIBS ...] [DEFINES ...]
#              [INCLUDES ...])
#   orbell_exe(<target> NAME <WinName> SOURCES ... [RESOURCES file.rc] [LIBS ...] [DEFINES ...] [INCLUDES ...])
#   orbell_library(<target> SOURCES ... [LIBS ...] [DEFINES ...] [INCLUDES ...])
#       a static library linked into modules: position-independent, hidden symbols; its libraries,
#       definitions and include folders reach whoever links it
#   orbell_program(<target> [NAME <file name>] SOURCES ... [LIBS ...] [DEFINES ...] [INCLUDES ...]
#                  [DEPENDS <target> ...])
#       a plain Linux program (tools, benchmarks); DEPENDS: targets built before it that it runs or loads
#   orbell_fuzz(<target> SOURCES ... [LIBS ...] [DEFINES ...])   a libFuzzer target, part of `fuzz_all`
#   orbell_test(...)                      see orbell_tests.cmake
#   orbell_per_model(<target> KIND DLL|EXE|LIBRARY|PROGRAM|FUZZ|TEST [NAME_A <name>] [NAME_B <name>] ...)
#       the one way to build a model-A and a model-B target from one source list: <target>_a with
#       ORBELL_MODEL_A and <target>_b with ORBELL_MODEL_B, each made by the helper of its KIND with the
#       remaining arguments, in which @m@ stands for the model's letter (a, b) and @M@ for its capital
#       (A, B): LIBS driver_devmode_@m@. NAME_A/NAME_B name the module or program file of each model.
#   orbell_exports(<target> file.def)     ordinal table that GetProcAddress reads for MAKEINTRESOURCEA(n)
#   orbell_resources(<target> file.rc)    resources compiled by orbrc into the module
#   orbell_check_sources(<folder> ...)    fails the configure on a source file that no target lists
#
# Sources are listed by name, never globbed: a file is built because its CMakeLists.txt says so.

include_guard(GLOBAL)

function(orbell_global_flags)
  # Windows code casts FARPROC from GetProcAddress to the real function type all the time.
  add_compile_options(-Wall -Wextra -Wno-cast-function-type -fno-strict-aliasing)
  if(ORBELL_WERROR)
    add_compile_options(-Werror)
  endif()
  if(ORBELL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endfunction()

# Module-level link flags: each deliverable keeps its own copy of what it compiled in (no interposition
# between two modules of one process), and exports only what it marks.
function(_orbell_module_flags target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  if(NOT ORBELL_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(_orbell_common target)
  cmake_parse_arguments(A "" "EXPORTS;RESOURCES" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  target_sources(${target} PRIVATE ${A_SOURCES})
  target_link_libraries(${target} PRIVATE winplat ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  endif()
  if(A_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_INCLUDES})
  endif()
  _orbell_module_flags(${target})
  if(A_EXPORTS)
    orbell_exports(${target} ${A_EXPORTS})
  endif()
  if(A_RESOURCES)
    orbell_resources(${target} ${A_RESOURCES})
  endif()
endfunction()

function(orbell_dll target)
  cmake_parse_arguments(A "" "NAME" "" ${ARGN})
  add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${A_NAME})
  _orbell_common(${target} ${A_UNPARSED_ARGUMENTS})
endfunction()

function(orbell_exe target)
  cmake_parse_arguments(A "" "NAME" "" ${ARGN})
  add_executable(${target})
  set_target_properties(${target} PROPERTIES SUFFIX ".exe" OUTPUT_NAME ${A_NAME} ENABLE_EXPORTS ON)
  _orbell_common(${target} ${A_UNPARSED_ARGUMENTS})
  orbell_startup_entry(${target})
endfunction()

function(orbell_library target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_link_libraries(${target} PUBLIC winplat ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PUBLIC ${A_DEFINES})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${A_INCLUDES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  if(ORBELL_FUZZ)
    # Coverage for the fuzz targets that link the library.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(orbell_program target)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS;DEFINES;INCLUDES;DEPENDS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  if(A_DEPENDS)
    add_dependencies(${target} ${A_DEPENDS})
  endif()
  if(A_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_NAME})
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(A_DEFINES)
    target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  endif()
  if(A_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_INCLUDES})
  endif()
endfunction()

function(orbell_fuzz target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  orbell_program(${target} SOURCES ${A_SOURCES} LIBS ${A_LIBS} winplat DEFINES ${A_DEFINES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  if(TARGET fuzz_all)
    add_dependencies(fuzz_all ${target})
  endif()
endfunction()

function(orbell_per_model target)
  cmake_parse_arguments(A "" "KIND;NAME_A;NAME_B" "DEFINES" ${ARGN})
  set(kinds DLL EXE LIBRARY PROGRAM FUZZ TEST)
  if(NOT A_KIND IN_LIST kinds)
    message(FATAL_ERROR "orbell_per_model(${target}): KIND is one of ${kinds}")
  endif()
  foreach(m a b)
    string(TOUPPER ${m} M)
    string(CONFIGURE "${A_UNPARSED_ARGUMENTS}" args @ONLY)
    string(CONFIGURE "${A_DEFINES}" defines @ONLY)
    set(name ${A_NAME_${M}})
    set(defines DEFINES ORBELL_MODEL_${M} ${defines})
    if(A_KIND STREQUAL "DLL")
      orbell_dll(${target}_${m} NAME ${name} ${defines} ${args})
    elseif(A_KIND STREQUAL "EXE")
      orbell_exe(${target}_${m} NAME ${name} ${defines} ${args})
    elseif(A_KIND STREQUAL "LIBRARY")
      orbell_library(${target}_${m} ${defines} ${args})
    elseif(A_KIND STREQUAL "PROGRAM")
      if(name)
        orbell_program(${target}_${m} NAME ${name} ${defines} ${args})
      else()
        orbell_program(${target}_${m} ${defines} ${args})
      endif()
    elseif(A_KIND STREQUAL "FUZZ")
      orbell_fuzz(${target}_${m} ${defines} ${args})
    else()
      # The model's label goes on each discovered test; the folder's labels name the area.
      orbell_test(${target}_${m} ${defines} TEST_LABEL model${M} ${args})
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/orbell_exports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/orbell_resources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/orbell_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/orbell_sources.cmake)
