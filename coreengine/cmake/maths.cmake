# Maths: random numbers, fast trigonometry, colour conversion, small helpers; and the CRC-32.
target_sources(coreengine PRIVATE
  math/Random.cpp
  math/FastTrig.cpp
  math/ColourConversion.cpp
  Utility/Crc32.cpp
  Utility/Crc32Tables.cpp
  Utility/Crc32CarrylessMultiply.cpp)

# zlib's crc32 is the reference the CRC tests compare against (the engine links zlib anyway).
find_package(ZLIB REQUIRED)
target_link_libraries(coreengine PUBLIC ZLIB::ZLIB)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Maths/RandomTest.cpp
  tests/Maths/FastTrigTest.cpp
  tests/Maths/ColourConversionTest.cpp
  tests/Maths/MathHelpersTest.cpp
  tests/Maths/Crc32Test.cpp)

if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_crc32 SOURCES bench/Crc32Bench.cpp LIBS coreengine ZLIB::ZLIB)
endif()
