# Compiler options shared by every target of the project, through one INTERFACE target.
add_library(project_options INTERFACE)

# A fuzz target that only notices crashes misses most memory errors: fuzz builds are sanitized unless
# RE_SANITIZE is given.
if(RE_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_re_default_sanitizers "address;undefined")
else()
  set(_re_default_sanitizers "")
endif()
set(RE_SANITIZE "${_re_default_sanitizers}" CACHE STRING
    "Sanitizers to build with: empty, 'address;undefined' or 'thread' (fuzz builds: 'address;undefined')")
option(RE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wmissing-declarations -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # Replays re-simulate the physics: results must not depend on contraction or fast maths.
  -ffp-contract=off -fno-fast-math
  -mcx16)
target_include_directories(project_options INTERFACE ${CMAKE_SOURCE_DIR})
# Tests and benchmarks find their fixtures under the source tree through "SourceDir.h". A header rather
# than a -D flag keeps every other compile line free of the checkout's path, so a compiler cache is
# shared between checkouts.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/SourceDir.h
     CONTENT "#pragma once\n// Written by CMake: where this build's source tree lies.\n#define RE_SOURCE_DIR \"@CMAKE_SOURCE_DIR@\"\n"
     @ONLY)
target_include_directories(project_options INTERFACE ${CMAKE_BINARY_DIR}/generated)

if(RE_WARNINGS_AS_ERRORS)
  target_compile_options(project_options INTERFACE -Werror)
endif()

if(RE_SANITIZE)
  set(_re_san_flags "")
  foreach(_san IN LISTS RE_SANITIZE)
    list(APPEND _re_san_flags -fsanitize=${_san})
  endforeach()
  list(APPEND _re_san_flags -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_options(project_options INTERFACE ${_re_san_flags})
  target_link_options(project_options INTERFACE ${_re_san_flags})
endif()

find_package(Threads REQUIRED)
target_link_libraries(project_options INTERFACE Threads::Threads)

# Registers a GoogleTest executable of a library with CTest.
#   re_add_test(NAME <exe> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT seconds])
# Labels: `threads` (run under ThreadSanitizer by the tsan preset) and `display` (opens a window or an
# OpenGL device: the only tests the test script runs a second time after a failure). The main is
# testkit's: it answers every message box without putting it on screen. Each test may take 300 s unless
# TIMEOUT says otherwise (the game played whole by a script, under the sanitizers, takes longer).
function(re_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} testkit_main GTest::gmock project_options)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(_re_test_props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    list(APPEND _re_test_props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_re_test_props})
endfunction()

# A Google Benchmark program (built, not run by the test command).
#   re_add_benchmark(NAME <exe> SOURCES ... LIBS ...)
function(re_add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark project_options)
endfunction()
