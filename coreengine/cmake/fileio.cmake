# Files on disk, ZIP packages with their index caches, the path resolver and whole-file loading.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)

target_sources(coreengine PRIVATE
  FileIO/BaseFolder.cpp
  FileIO/DiskFile.cpp
  FileIO/EndianSwap.cpp
  FileIO/FileExists.cpp
  FileIO/GameFileLoader.cpp
  FileIO/Packages.cpp
  FileIO/PathResolver.cpp
  FileIO/PathText.cpp
  FileIO/ZipCompress.cpp
  FileIO/ZipEntry.cpp
  FileIO/ZipFile.cpp
  FileIO/ZipFileStream.cpp
  FileIO/ZipIndexCache.cpp
)
target_link_libraries(coreengine PRIVATE PkgConfig::MINIZIP ZLIB::ZLIB)

list(APPEND COREENGINE_TEST_SOURCES
  tests/FileIO/DiskFileTest.cpp
  tests/FileIO/EndianSwapTest.cpp
  tests/FileIO/PackagesTest.cpp
  tests/FileIO/PathResolverTest.cpp
  tests/FileIO/ZipFileTest.cpp
  tests/FileIO/ZipIndexCacheTest.cpp
)
