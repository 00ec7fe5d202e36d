# The engine's containers: aligned memory, String, DynArray, pools, the linked list, memory streams.
target_sources(coreengine PRIVATE
  Templates/AlignedMemory.cpp
  Templates/MemoryStream.cpp
  Templates/String.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Templates/StringTest.cpp
)
