# XML: the event-driven parser with its callback interface, and the streaming writer.
target_sources(coreengine PRIVATE
  XML/SAXCallback.cpp
  XML/XMLAttribute.cpp
  XML/XMLDecoder.cpp
  XML/XMLEscape.cpp
  XML/XMLOutput.cpp
  XML/XMLParser.cpp
  XML/XMLParserMarkup.cpp
  XML/XMLParserTags.cpp
  XML/XMLWriter.cpp
)
# XML/XMLParserFile.cpp (CXMLParser::ParseFile) joins the list once FileIO provides LoadGameFile.

list(APPEND COREENGINE_TEST_SOURCES
  fuzz/XmlParserFuzz.cpp
  tests/XML/CheckingCallback.cpp
  tests/XML/RecordingCallback.cpp
  tests/XML/XMLAttributeTest.cpp
  tests/XML/XMLFuzzCorpusTest.cpp
  tests/XML/XMLParserCorruptionTest.cpp
  tests/XML/XMLParserErrorsTest.cpp
  tests/XML/XMLParserEventsTest.cpp
  tests/XML/XMLRoundTripTest.cpp
  tests/XML/XMLTestText.cpp
  tests/XML/XMLWriterTest.cpp
)

if(RE_BUILD_FUZZERS)
  include(fuzz/Fuzzers.cmake)
  re_add_fuzzer(NAME coreengine_fuzz_xml_parser SOURCES fuzz/XmlParserFuzz.cpp LIBS coreengine)
endif()
