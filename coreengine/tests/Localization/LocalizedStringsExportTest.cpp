/*
 * Writes small string and trophy files to a test folder, loads them into a bank, exports them and
 * checks the result, both by reloading it and byte by byte. The export replaces the files the bank
 * was loaded from, so a second bank pointed at the same folder reads the exported text. Each test
 * must load before it exports, because the export writes what the bank holds.
 */
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Localization/LocalizationTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using localization_test::BankFixture;
using localization_test::Utf16Bytes;

class LocalizedStringsExportTest : public ::testing::Test, public BankFixture
{
};

// Texts with markup characters and glyphs must read back as they were.
TEST_F(LocalizedStringsExportTest, ExportedFilesReadBackToTheSameTexts)
{
    WriteStrings("_fr",
                 u"<String _locID=\"LS_YES\">Oui</String>"
                 u"<String _locID=\"LS_PRESS_START\">Appuyez sur {S} &lt;maintenant&gt; &amp; vite</String>"
                 u"<String _locID=\"LS_LOADING\">Une\nautre ligne</String>"
                 u"<String _locID=\"LS_EMPTY_STRING\"></String>");
    WriteTrophies("_fr", u"<TrophyName _locID=\"TT_SLIDE\">%d glissades</TrophyName>"
                         u"<TrophyTip _locID=\"TT_SLIDE\">R\u00E9ussir %d {A}</TrophyTip>");
    // Language 1 reads the _fr files; the tests below use language 0 for the _en ones.
    ASSERT_EQ(bank.Load(1), 1) << bank.GetLoadError();
    ASSERT_EQ(bank.ExportStrings(), 1);
    ASSERT_EQ(bank.ExportTrophyText(), 1);

    CLocalizedStringsBank reread;
    reread.SetXMLFolder(bank.GetXMLFolder().c_str());
    ASSERT_EQ(reread.Load(1), 1) << reread.GetLoadError();
    // Ids that the written file leaves out are compared too, so whatever the first load put in
    // their place must also survive the export.
    for (int id = 0; id < kLocalizedStringCount; ++id)
        EXPECT_EQ(std::u16string(reread.GetString(id)), std::u16string(bank.GetString(id))) << id;
    for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
    {
        EXPECT_EQ(std::u16string(reread.GetTrophyName(trophy, 5)),
                  std::u16string(bank.GetTrophyName(trophy, 5)));
        EXPECT_EQ(std::u16string(reread.GetTrophyTip(trophy, 5)),
                  std::u16string(bank.GetTrophyTip(trophy, 5)));
    }
    // Two banks that were wrong in the same way would still agree, so one text is checked against
    // a literal: {S} becomes the glyph U+256D and the entities become <, > and &.
    EXPECT_EQ(std::u16string(reread.GetString(LS_PRESS_START)), u"Appuyez sur \u256D <maintenant> & vite");
}

TEST_F(LocalizedStringsExportTest, TheFileIsLittleEndianUtf16WithBraceCodesAndOneLinePerId)
{
    // The literal holds a backslash followed by n, which must come out as a real line feed, while
    // \q keeps both its characters and {X} is written as a brace code again.
    WriteStrings("_en", u"<String _locID=\"LS_YES\">Press {X}\\nnow \\q</String>");
    WriteTrophies("_en", u"");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    ASSERT_EQ(bank.ExportStrings(), 1);

    const std::string bytes = testkit::ReadWholeFile(Folder() / "Strings_en.XML");
    // Lines of the file end in CR LF, but the break inside a text is a lone LF. LS_NO was not in
    // the input, so its line carries the missing-text marker.
    const std::string expectedStart =
        Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Strings>\r\n"
                   u"  <String _locID=\"LS_YES\">Press {X}\nnow \\q</String>\r\n"
                   u"  <String _locID=\"LS_NO\">**MISSING_STRING**</String>\r\n",
                   false);
    EXPECT_EQ(bytes.substr(0, expectedStart.size()), expectedStart);
    const std::string expectedEnd =
        Utf16Bytes(u"  <String _locID=\"LS_EMPTY_STRING\"></String>\r\n</Strings>\r\n", false);
    // The subtraction below is unsigned: for a file shorter than the expected end it would wrap,
    // and substr would throw.
    ASSERT_GE(bytes.size(), expectedEnd.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expectedEnd.size()), expectedEnd);
}

TEST_F(LocalizedStringsExportTest, AFailedExportKeepsTheOldFile)
{
    WriteStrings("_en", u"<String _locID=\"LS_YES\">Yes</String>");
    WriteTrophies("_en", u"");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    const std::string before = testkit::ReadWholeFile(Folder() / "Strings_en.XML");
    // A folder where the export writes its temporary file makes the write fail.
    std::filesystem::create_directory(Folder() / "Strings_en.XML.tmp");

    EXPECT_EQ(bank.ExportStrings(), 0);
    EXPECT_EQ(testkit::ReadWholeFile(Folder() / "Strings_en.XML"), before);
}

} // namespace
