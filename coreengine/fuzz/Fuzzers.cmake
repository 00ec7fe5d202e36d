# libFuzzer targets (option RE_BUILD_FUZZERS; clang only). The engine is instrumented for coverage
# and each target links clang's fuzzer runtime; RE_FUZZ_ENTRY switches the LLVMFuzzerTestOneInput
# definition on, which the test program leaves out so that several targets' bodies can share it.
#   re_add_fuzzer(NAME <exe> SOURCES ... LIBS ...)
include_guard(GLOBAL)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(RE_FUZZERS_AVAILABLE ON)
  target_compile_options(coreengine PRIVATE -fsanitize=fuzzer-no-link)
else()
  set(RE_FUZZERS_AVAILABLE OFF)
  message(WARNING "RE_BUILD_FUZZERS needs clang (CC=clang CXX=clang++); the fuzz targets are left out")
endif()

function(re_add_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT RE_FUZZERS_AVAILABLE)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_compile_definitions(${ARG_NAME} PRIVATE RE_FUZZ_ENTRY)
  target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} project_options)
endfunction()
