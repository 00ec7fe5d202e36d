# The video wrapper: clips of our own codec played into plane textures on the graphics device.
target_sources(coreengine PRIVATE
  Graphics/Video/VideoWrapper.cpp
  Graphics/Video/VideoWrapper_ZVI.cpp
  Graphics/Video/VideoWrapper_ZVIDecode.cpp
  Graphics/Video/VideoWrapper_ZVITextures.cpp
)
target_link_libraries(coreengine PUBLIC videocodec)

# The wrapper's tests draw on the null device and, on OpenGL, read the pixels back: they share the
# graphics tests' device fixture and run in an executable of their own.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_video_tests
    SOURCES
      ${CMAKE_SOURCE_DIR}/platform/win32/tests/DisplayLeakChecks.cpp
      fuzz/VideoWrapperFuzz.cpp
      tests/Graphics/GraphicsTestSupport.cpp
      tests/Graphics/GraphicsDeviceFixture.cpp
      tests/Graphics/ScreenTestSupport.cpp
      tests/Graphics/Video/VideoCorpusTest.cpp
      tests/Graphics/Video/VideoWrapperClockTest.cpp
      tests/Graphics/Video/VideoWrapperDeviceTest.cpp
      tests/Graphics/Video/VideoWrapperPixelTest.cpp
    LIBS coreengine testkit
    LABELS display threads)
endif()

# The wrapper's fuzz target: clip files opened and played; the codec's seed corpus runs in the tests.
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_video_wrapper SOURCES fuzz/VideoWrapperFuzz.cpp LIBS coreengine videocodec)
endif()

# Sixty small alpha clips decoding on the worker pool in one update step (target 3 ms).
if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_video_pool SOURCES bench/VideoPoolBench.cpp LIBS coreengine)
endif()
