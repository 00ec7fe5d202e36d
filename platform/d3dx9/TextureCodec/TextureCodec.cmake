# Texture file codecs (DDS of our own, JPEG/PNG/TGA through stb), independent of any device. Included
# from platform/d3dx9/CMakeLists.txt; paths are relative to platform/d3dx9.
add_library(platform_d3dx9_texcodec STATIC
  TextureCodec/CodecStatus.cpp
  TextureCodec/DdsFormatMap.cpp
  TextureCodec/DdsHeader.cpp
  TextureCodec/DdsReader.cpp
  TextureCodec/DdsWriter.cpp
  TextureCodec/DxtLevel.cpp
  TextureCodec/ImageCompleteness.cpp
  TextureCodec/ImageFileCodec.cpp
  TextureCodec/JpegStructure.cpp
  TextureCodec/MipChain.cpp
  TextureCodec/PixelConversion.cpp
  TextureCodec/StbBackend.cpp
  TextureCodec/StbImageCodec.cpp
  TextureCodec/TextureFormatLayout.cpp
  TextureCodec/TextureImage.cpp
)
target_link_libraries(platform_d3dx9_texcodec PUBLIC project_options platform_d3d9_types platform_d3d9_dxt)
# stb's own code is third-party: no warnings for the one file that compiles it.
set_source_files_properties(TextureCodec/StbBackend.cpp PROPERTIES COMPILE_OPTIONS -w)

# libFuzzer target over the DDS reader and the stb path (option RE_BUILD_FUZZERS; clang only).
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME platform_d3dx9_fuzz_texture SOURCES fuzz/TextureCodecFuzz.cpp LIBS platform_d3dx9_texcodec)
endif()
