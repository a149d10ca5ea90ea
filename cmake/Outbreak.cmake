# Shared build rules for every module of the project.

set(OUTBREAK_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND OUTBREAK_WARNINGS -Wshadow=local)
endif()

if(OUTBREAK_FUZZ)
  # Coverage instrumentation for every library, so libFuzzer sees the code under test, not only
  # the fuzz target's own source. -O1 as libFuzzer advises: unoptimised, every inline string and
  # container operation is a traced call, and the targets ran several times slower.
  add_compile_options(-fsanitize=fuzzer-no-link -O1)
endif()

if(OUTBREAK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
if(OUTBREAK_TESTS)
  find_package(GTest REQUIRED)
endif()
find_package(Threads REQUIRED)

# Folder where generated content (placeholder art and the like) lands; searched after assets/.
set(OUTBREAK_GENERATED_ASSETS "${CMAKE_BINARY_DIR}/generated-assets")
set(OUTBREAK_ASSETS "${CMAKE_SOURCE_DIR}/assets")

# outbreak_library(NAME [DEPS lib...] [PUBLIC_DEPS lib...])
# A static library from every .cpp in the calling folder (recursively).
function(outbreak_library name)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${OUTBREAK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
endfunction()

# outbreak_test(NAME [LIBS lib...] [LABELS label...])
# One GoogleTest executable from every .cpp in the calling folder, registered with CTest.
# Tests run with the source folder's assets and the fixtures several suites share (tests/fixtures)
# reachable through OUTBREAK_SOURCE_DIR / OUTBREAK_FIXTURES_DIR.
function(outbreak_test name)
  cmake_parse_arguments(A "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${_src})
  target_compile_options(${name} PRIVATE ${OUTBREAK_WARNINGS})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    OUTBREAK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OUTBREAK_BINARY_DIR="${CMAKE_BINARY_DIR}"
    OUTBREAK_GENERATED_ASSETS="${OUTBREAK_GENERATED_ASSETS}"
    OUTBREAK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  include(GoogleTest)
  if(A_LABELS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# outbreak_fuzz(NAME SOURCE file.cpp CORPUS dir [LIBS lib...])
# The source defines LLVMFuzzerTestOneInput. With OUTBREAK_FUZZ (clang) it links as a libFuzzer
# binary; it always also builds as <NAME>_corpus, a plain program that feeds every file of the
# seed corpus through the target once, and that program runs as an ordinary CTest test.
function(outbreak_fuzz name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name}_corpus ${A_SOURCE} "${CMAKE_SOURCE_DIR}/tests/fuzz/corpus_driver.cpp")
  target_include_directories(${name}_corpus PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name}_corpus PRIVATE ${A_LIBS})
  add_test(NAME ${name}_corpus COMMAND ${name}_corpus "${A_CORPUS}")
  set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz)
  if(OUTBREAK_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    # `fuzz_targets` builds every libFuzzer binary and nothing else (./test builds it).
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
  endif()
endfunction()
