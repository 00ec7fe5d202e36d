# What the renderer draws with, above the graphics device: render objects and their pools (with the
# geometry file), render targets, graphics layers and the game services they read, debug drawing and
# wide lines.
target_sources(coreengine PRIVATE
  Graphics/Render/DebugDraw.cpp
  Graphics/Render/GraphicsGameServices.cpp
  Graphics/Render/GraphicsLayer.cpp
  Graphics/Render/LineRender.cpp
  Graphics/Render/RenderGeometryFile.cpp
  Graphics/Render/RenderObject.cpp
  Graphics/Render/RenderObjectDevice.cpp
  Graphics/Render/QuadBatch.cpp
  Graphics/Render/QuadBatchBuffers.cpp
  Graphics/Render/RenderObjectFiles.cpp
  Graphics/Render/RenderObjectGeometry.cpp
  Graphics/Render/RenderObjectPools.cpp
  Graphics/Render/RenderTarget.cpp
)
target_link_libraries(coreengine PUBLIC platform_d3dx9_mesh)

# The null device serves most of these tests; the pixel tests draw on OpenGL (llvmpipe), so they share
# the graphics tests' leak suppressions.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_render_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
      tests/Graphics/DebugDrawTest.cpp
      tests/Graphics/GameEffectsTest.cpp
      tests/Graphics/GraphicsDeviceFixture.cpp
      tests/Graphics/GraphicsLayerTest.cpp
      tests/Graphics/GraphicsTestSupport.cpp
      tests/Graphics/LineRenderTest.cpp
      tests/Graphics/RenderObjectDrawTest.cpp
      tests/Graphics/RenderObjectGeometryTest.cpp
      tests/Graphics/RenderObjectPoolTest.cpp
      tests/Graphics/RenderObjectsPixelTest.cpp
      tests/Graphics/RenderTargetResetTest.cpp
      tests/Graphics/RenderTargetTest.cpp
      tests/Graphics/RenderTestSupport.cpp
      tests/Graphics/ScreenTestSupport.cpp
    LIBS coreengine testkit
    LABELS display)
endif()

# The geometry reader's fuzz target; its corpus is replayed by the engine's tests.
list(APPEND COREENGINE_TEST_SOURCES
  fuzz/RenderGeometryFuzz.cpp
  tests/Graphics/RenderGeometryFuzzCorpusTest.cpp
)
list(APPEND COREENGINE_THREAD_TEST_SOURCES tests/Graphics/RenderObjectPoolThreadTest.cpp)
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_render_geometry SOURCES fuzz/RenderGeometryFuzz.cpp LIBS coreengine)
endif()

# CRenderObject::Render on the null device; layers and wide lines on OpenGL against plain OpenGL.
if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_render_objects
                   SOURCES bench/RenderObjectBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine)
  re_add_benchmark(NAME coreengine_bench_render_layers
                   SOURCES bench/RenderLayersBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine platform_d3d9_bench_plain)
endif()
