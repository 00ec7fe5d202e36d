# The CRC-32: its public functions and the table, slicing and carry-less multiply kernels.
target_sources(coreengine PRIVATE
  Checksum/Crc32.cpp
  Checksum/Crc32Tables.cpp
  Checksum/Crc32CarrylessMultiply.cpp)

# zlib's crc32 is the reference the CRC tests compare against (the engine links zlib anyway).
find_package(ZLIB REQUIRED)
target_link_libraries(coreengine PUBLIC ZLIB::ZLIB)

list(APPEND COREENGINE_TEST_SOURCES tests/Checksum/Crc32Test.cpp)

if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_crc32 SOURCES bench/Crc32Bench.cpp LIBS coreengine ZLIB::ZLIB)
endif()
