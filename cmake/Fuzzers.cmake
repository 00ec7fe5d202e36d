# libFuzzer targets (option RE_BUILD_FUZZERS; clang only). The libraries a target exercises are
# instrumented for coverage and the target links clang's fuzzer runtime; RE_FUZZ_ENTRY switches the
# LLVMFuzzerTestOneInput definition on, which the test programs leave out so that several targets'
# bodies can share one executable.
#
# A fuzz build is sanitized like every other target of the tree, through RE_SANITIZE, which there
# defaults to "address;undefined" (see ProjectOptions.cmake): a target stops at the first memory error
# or undefined behaviour, not only at a crash. -DRE_SANITIZE= fuzzes for crashes only.
#   re_add_fuzzer(NAME <exe> SOURCES ... LIBS ...)
include_guard(GLOBAL)

# A fuzz tree configured without a build type is built optimised with debug lines and the asserts on:
# at -O0 a target runs several times fewer inputs a second, and a crash still names its source lines.
if(NOT CMAKE_BUILD_TYPE)
  target_compile_options(project_options INTERFACE -O2 -gline-tables-only)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(RE_FUZZERS_AVAILABLE ON)
else()
  set(RE_FUZZERS_AVAILABLE OFF)
  message(WARNING "RE_BUILD_FUZZERS needs clang (CC=clang CXX=clang++); the fuzz targets are left out")
endif()

function(re_add_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT RE_FUZZERS_AVAILABLE)
    return()
  endif()
  foreach(_lib IN LISTS ARG_LIBS)
    target_compile_options(${_lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${ARG_NAME} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/testkit/fuzz/FuzzerAllocatorOptions.cpp)
  target_compile_definitions(${ARG_NAME} PRIVATE RE_FUZZ_ENTRY)
  target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} project_options)
endfunction()
