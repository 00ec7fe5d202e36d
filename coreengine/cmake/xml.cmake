# XML: the event-driven parser with its callback interface, and the streaming writer.
target_sources(coreengine PRIVATE
  XML/SAXCallback.cpp
  XML/XMLAttribute.cpp
  XML/XMLDecoder.cpp
  XML/XMLEscape.cpp
  XML/XMLOutput.cpp
  XML/XMLParser.cpp
  XML/XMLParserFile.cpp
  XML/XMLParserMarkup.cpp
  XML/XMLParserTags.cpp
  XML/XMLText.cpp
  XML/XMLWriter.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  fuzz/XmlParserFuzz.cpp
  tests/XML/CheckingCallback.cpp
  tests/XML/RecordingCallback.cpp
  tests/XML/XMLAttributeTest.cpp
  tests/XML/XMLFuzzCorpusTest.cpp
  tests/XML/XMLParserCorruptionTest.cpp
  tests/XML/XMLParserErrorsTest.cpp
  tests/XML/XMLParserEventsTest.cpp
  tests/XML/XMLParserFileTest.cpp
  tests/XML/XMLRoundTripTest.cpp
  tests/XML/XMLTestText.cpp
  tests/XML/XMLWriterTest.cpp
)

if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_xml_parser SOURCES fuzz/XmlParserFuzz.cpp LIBS coreengine)
endif()

# Parse throughput against libexpat and pugixml; both are benchmark-only and never linked into the
# engine.
if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_xml
                   SOURCES bench/XMLParserBench.cpp bench/XMLBenchDocuments.cpp
                   LIBS coreengine)
  find_package(expat CONFIG QUIET)
  find_package(pugixml CONFIG QUIET)
  if(TARGET expat::expat AND TARGET pugixml::pugixml)
    target_link_libraries(coreengine_bench_xml PRIVATE expat::expat pugixml::pugixml)
    target_compile_definitions(coreengine_bench_xml PRIVATE RE_BENCH_COMPARATORS)
  else()
    message(STATUS "coreengine_bench_xml: libexpat or pugixml not found; timing the engine's parser alone")
  endif()
endif()
