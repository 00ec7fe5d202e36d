# The rendering layer's base: the Direct3D 9 wrappers with their registry, the graphics context and
# game window, the graphics device with its caches and device-loss lists, effects, the graphics pool,
# the engine's start and stop and its small utilities.
target_sources(coreengine PRIVATE
  Graphics/Context.cpp
  Graphics/ContextModes.cpp
  Graphics/ContextWindow.cpp
  Graphics/D3DDevice.cpp
  Graphics/D3DDeviceRegistry.cpp
  Graphics/GraphicsWrapperDX9.cpp
  Utility/CriticalSectionLock.h
  Utility/EngineClock.cpp
  Utility/EngineFiles.cpp
  Utility/RefCounted.cpp
  Utility/ScreenDebugText.cpp
)
target_link_libraries(coreengine PUBLIC platform_d3d9)

# Graphics tests open windows and OpenGL contexts, whose libraries keep allocations the leak checker
# must pass over; they get an executable of their own so those suppressions hide nothing else.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_graphics_tests
    SOURCES
      tests/Graphics/GraphicsLeakSuppressions.cpp
      tests/Graphics/GraphicsTestSupport.cpp
      tests/Graphics/ContextTest.cpp
      tests/Graphics/RegistryTest.cpp
    LIBS coreengine testkit)
endif()
