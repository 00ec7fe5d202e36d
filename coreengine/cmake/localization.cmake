# Localized strings: the interface texts and trophy texts of the chosen language, with button glyphs.
target_sources(coreengine PRIVATE
  Localization/ButtonGlyphs.cpp
  Localization/LocalizedStringIds.cpp
  Localization/LocalizedStringsBank.cpp
  Localization/LocalizedStringsExport.cpp
  Localization/LocalizedTextReader.cpp
  Localization/LocalizedTextTable.cpp
  Localization/TrophyTextFormat.cpp
  Localization/TrophyTextIds.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Localization/ButtonGlyphsTest.cpp
  tests/Localization/LocalizationTestFiles.cpp
  tests/Localization/LocalizedContentTest.cpp
  tests/Localization/LocalizedStringsBankTest.cpp
  tests/Localization/LocalizedStringsDamageTest.cpp
  tests/Localization/LocalizedStringsExportTest.cpp
  tests/Localization/TrophyTextFormatTest.cpp
)
# The content tests read the data the build made in the build folder.
set_source_files_properties(tests/Localization/LocalizationTestFiles.cpp PROPERTIES
  COMPILE_DEFINITIONS RE_BINARY_DIR="${CMAKE_BINARY_DIR}")
