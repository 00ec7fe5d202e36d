# Bitmap fonts (the font list, the font renderer over "Font.fx", the font file reader, the text
# encodings, layout and the shared glyph batch) and the text objects and printer built on them.
target_sources(coreengine PRIVATE
  Graphics/Font/BitmapFont.cpp
  Graphics/Font/FontList.cpp
  Graphics/Font/FontLoader.cpp
  Graphics/Font/FontRenderer.cpp
  Graphics/Font/FontText.cpp
  Graphics/Font/GlyphBatch.cpp
  Graphics/Font/MeasuredBoxCache.cpp
  Graphics/Font/TextCodec.cpp
  Graphics/Text/DirectTextPass.cpp
  Graphics/Text/TextGameServices.cpp
  Graphics/Text/TextObject.cpp
  Graphics/Text/TextObjectDraw.cpp
  Graphics/Text/TextObjectGlyphQuads.cpp
  Graphics/Text/TextObjectMedia.cpp
  Graphics/Text/TextObjectPlacement.cpp
  Graphics/Text/TextPrinter.cpp
  Graphics/Text/WideText.cpp
)

# The font tests draw on the null device and, for their pixels, on OpenGL (llvmpipe); they build font
# files with the font baker's writer and read the fonts the content build baked.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_text_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
      fuzz/FontFileFuzz.cpp
      tests/Graphics/GraphicsDeviceFixture.cpp
      tests/Graphics/GraphicsTestSupport.cpp
      tests/Graphics/RenderTestSupport.cpp
      tests/Graphics/ScreenTestSupport.cpp
      tests/Graphics/Font/BakedFontTest.cpp
      tests/Graphics/Font/FontFileTest.cpp
      tests/Graphics/Font/FontFuzzCorpusTest.cpp
      tests/Graphics/Font/FontLayoutTest.cpp
      tests/Graphics/Font/FontTestSupport.cpp
      tests/Graphics/Font/MeasuredBoxCacheTest.cpp
      tests/Graphics/Font/TextCodecTest.cpp
      tests/Graphics/Text/TextObjectTest.cpp
      tests/Graphics/Text/ScoreBoardEffectTest.cpp
      tests/Graphics/Text/BasicTextOverlayEffectTest.cpp
      tests/Graphics/Text/TextPixelTest.cpp
    LIBS coreengine testkit re_fontbake_format
    LABELS display)
  target_compile_definitions(coreengine_text_tests PRIVATE RE_BUILT_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
endif()

# The binary font reader's libFuzzer target; its seeds are replayed by the text tests.
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_font_file SOURCES fuzz/FontFileFuzz.cpp LIBS coreengine)
endif()

# Measuring and drawing 2,000 glyphs against FreeType's advance-and-kerning walk, and a frame of text
# objects, on the null device with the fonts the content build baked.
if(RE_BUILD_BENCHMARKS)
  find_package(Freetype REQUIRED)
  re_add_benchmark(NAME coreengine_bench_text
                   SOURCES bench/FontTextBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine Freetype::Freetype)
  target_compile_definitions(coreengine_bench_text PRIVATE RE_BUILT_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(coreengine_bench_text re_content)
  # The same glyphs on OpenGL against their quads drawn with plain OpenGL.
  re_add_benchmark(NAME coreengine_bench_text_gl
                   SOURCES bench/FontGLBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine platform_d3d9_bench_plain)
  target_compile_definitions(coreengine_bench_text_gl PRIVATE RE_BUILT_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(coreengine_bench_text_gl re_content)
endif()
