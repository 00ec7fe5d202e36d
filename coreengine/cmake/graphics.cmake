# The rendering layer's base: the Direct3D 9 wrappers with their registry, the graphics context and
# game window, the graphics device with its caches and device-loss lists, effects, texture handles,
# the screen-space passes above the device, the graphics pool, and the engine's start, stop and clock.
target_sources(coreengine PRIVATE
  CoreEngine.cpp
  EngineClock.cpp
  Graphics/Context.cpp
  Graphics/ContextModes.cpp
  Graphics/ContextWindow.cpp
  Graphics/D3DDevice.cpp
  Graphics/D3DDeviceEffects.cpp
  Graphics/D3DDeviceRegistry.cpp
  Graphics/D3DEffect.cpp
  Graphics/Effect_DX9.cpp
  Graphics/EffectCompile.cpp
  Graphics/GraphicsDevice.cpp
  Graphics/GraphicsDeviceEffects.cpp
  Graphics/GraphicsDeviceLists.cpp
  Graphics/GraphicsDeviceLoss.cpp
  Graphics/GraphicsDeviceTextures.cpp
  Graphics/GraphicsPool.cpp
  Graphics/GraphicsWrapperDX9.cpp
  Graphics/HeldDraws.cpp
  Graphics/KeptFileTextures.cpp
  Graphics/RefCounted.cpp
  Graphics/Screen/BackBufferPicture.cpp
  Graphics/Screen/SurfacePicture.cpp
  Graphics/Screen/ScreenBlur.cpp
  Graphics/Screen/ScreenQuad.cpp
  Graphics/Screen/ScreenTextures.cpp
  Graphics/TextFormatFlags.cpp
  Graphics/TextureHandle.cpp
)
target_link_libraries(coreengine PUBLIC platform_d3d9 platform_d3dx9_texture platform_d3dx9_effect)

list(APPEND COREENGINE_TEST_SOURCES
  tests/CoreEngine/EngineClockTest.cpp
  tests/Graphics/BufferFillTest.cpp
  tests/Graphics/EffectPassesTest.cpp
  tests/Graphics/KeptFileTexturesTest.cpp
  tests/Graphics/RefCountedTest.cpp
  tests/Graphics/TextureHandleTest.cpp)
list(APPEND COREENGINE_THREAD_TEST_SOURCES tests/Graphics/KeptFileTexturesThreadTest.cpp
  tests/Graphics/RefCountedThreadTest.cpp)

# Graphics tests open windows and OpenGL contexts, whose libraries keep allocations the leak checker
# must pass over; they get an executable of their own so those suppressions hide nothing else.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_graphics_tests
    SOURCES
      tests/CoreEngine/CoreEngineTest.cpp
      ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
      tests/Graphics/GraphicsTestSupport.cpp
      tests/Graphics/ContextTest.cpp
      tests/Graphics/EffectTest.cpp
      tests/Graphics/GraphicsDeviceFixture.cpp
      tests/Graphics/GraphicsDeviceTest.cpp
      tests/Graphics/PixelTest.cpp
      tests/Graphics/RegistryTest.cpp
      tests/Graphics/ScreenDrawingTest.cpp
      tests/Graphics/ScreenTestSupport.cpp
      tests/Graphics/TextureResetTest.cpp
    LIBS coreengine testkit testkit_audio
    LABELS display)
endif()

if(RE_BUILD_BENCHMARKS)
  # Start-up to the first presented frame (target: one second) and effect and state throughput.
  re_add_benchmark(NAME coreengine_bench_startup
                   SOURCES bench/StartupBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine)
  re_add_benchmark(NAME coreengine_bench_effects
                   SOURCES bench/EffectBench.cpp ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
                   LIBS coreengine)
endif()
