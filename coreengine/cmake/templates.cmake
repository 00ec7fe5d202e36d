# The engine's containers: aligned memory, String, DynArray, pools, the linked list, memory streams.
target_sources(coreengine PRIVATE
  Templates/AlignedMemory.cpp
  Templates/MemoryStream.cpp
  Templates/String.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Templates/BlockPoolShelfTest.cpp
  tests/Templates/BlockPoolTest.cpp
  tests/Templates/DynArrayTest.cpp
  tests/Templates/LinkedListTest.cpp
  tests/Templates/MemoryStreamTest.cpp
  tests/Templates/StringChecksTest.cpp
  tests/Templates/StringTest.cpp
  tests/Templates/StringTextTest.cpp
)

if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_templates SOURCES bench/TemplatesBench.cpp LIBS coreengine)
endif()
