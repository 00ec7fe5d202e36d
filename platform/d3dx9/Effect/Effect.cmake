# D3DX effects from our own effect files, their compiler and cache, and the line and sprite objects.
# Included from platform/d3dx9/CMakeLists.txt; paths are relative to platform/d3dx9. Kept apart
# from the maths so that code without graphics does not link the device.
add_library(platform_d3dx9_effect STATIC
  Effect/CompiledEffect.cpp
  Effect/D3DXBufferImpl.cpp
  Effect/D3DXLineImpl.cpp
  Effect/D3DXSpriteImpl.cpp
  Effect/DeviceStateSnapshot.cpp
  Effect/EffectCache.cpp
  Effect/EffectCompilerImpl.cpp
  Effect/EffectCreation.cpp
  Effect/EffectDescription.cpp
  Effect/EffectFiles.cpp
  Effect/EffectHandles.cpp
  Effect/EffectImpl.cpp
  Effect/EffectLexer.cpp
  Effect/EffectNumbers.cpp
  Effect/EffectParameters.cpp
  Effect/EffectParser.cpp
  Effect/EffectPrograms.cpp
  Effect/EffectStateNames.cpp
)
target_link_libraries(platform_d3dx9_effect PUBLIC project_options platform_d3dx9 platform_d3d9)

# libFuzzer target over the effect text and its compiled form (option RE_BUILD_FUZZERS; clang only).
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME platform_d3dx9_fuzz_effect SOURCES fuzz/EffectFuzz.cpp LIBS platform_d3dx9_effect)
endif()
