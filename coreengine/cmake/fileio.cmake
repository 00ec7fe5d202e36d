# Files on disk, ZIP packages with their index caches, the path resolver, whole-file loading and
# saving, and file dates.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)

target_sources(coreengine PRIVATE
  FileIO/BaseFolder.cpp
  FileIO/DiskFile.cpp
  FileIO/EndianSwap.cpp
  FileIO/EngineFiles.cpp
  FileIO/FileExists.cpp
  FileIO/FileOverlay.cpp
  FileIO/FileRequestLog.cpp
  FileIO/GameFileLoader.cpp
  FileIO/PackageProblem.cpp
  FileIO/Packages.cpp
  FileIO/PathResolver.cpp
  FileIO/PathText.cpp
  FileIO/ReplacingFile.cpp
  FileIO/ZipCompress.cpp
  FileIO/ZipEntry.cpp
  FileIO/ZipFile.cpp
  FileIO/ZipFileStream.cpp
  FileIO/ZipIndexCache.cpp
)
target_link_libraries(coreengine PRIVATE PkgConfig::MINIZIP ZLIB::ZLIB)

list(APPEND COREENGINE_TEST_SOURCES
  fuzz/ZipReaderFuzz.cpp
  tests/FileIO/DiskFileTest.cpp
  tests/FileIO/EndianSwapTest.cpp
  tests/FileIO/EngineFilesTest.cpp
  tests/FileIO/PackagesTest.cpp
  tests/FileIO/PathResolverTest.cpp
  tests/FileIO/ReplacingFileTest.cpp
  tests/FileIO/ZipFileTest.cpp
  tests/FileIO/ZipFuzzCorpusTest.cpp
  tests/FileIO/ZipIndexCacheTest.cpp
)
list(APPEND COREENGINE_THREAD_TEST_SOURCES
  tests/FileIO/PackagesThreadTest.cpp
)

# The package reader's fuzz target; its corpus also runs in the tests above.
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_zip_reader SOURCES fuzz/ZipReaderFuzz.cpp LIBS coreengine)
endif()

# Loads of 1,000 small files from a package and from disk, and package opening with the index cache
# cold and warm.
if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_fileio SOURCES bench/FileIOBench.cpp LIBS coreengine re_packer_core)
endif()
