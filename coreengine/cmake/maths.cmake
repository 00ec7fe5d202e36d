# Maths: random numbers, fast trigonometry, colour conversion, small helpers.
target_sources(coreengine PRIVATE
  math/Random.cpp
  math/FastTrig.cpp
  math/ColourConversion.cpp)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Maths/RandomTest.cpp
  tests/Maths/FastTrigTest.cpp
  tests/Maths/ColourConversionTest.cpp
  tests/Maths/MathHelpersTest.cpp)
