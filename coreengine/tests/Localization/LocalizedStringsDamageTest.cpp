/*
 * Feeds damaged French files to a bank that already holds English and checks that each is refused
 * as a whole. Every case writes the files, expects Load to return 0 with the file's name in the
 * error, and then confirms that language, strings and trophies are still the English ones. Loading
 * one undamaged pair shows that the refusals come from the damage.
 */
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Localization/LocalizationTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using localization_test::BankFixture;
using localization_test::StringsDocument;
using localization_test::Utf16Bytes;

// The base that most cases cut. It defines LS_NO, which the English file leaves out, so a French
// text that slips through is noticed.
const std::u16string kFrenchStrings = StringsDocument(u"  <String _locID=\"LS_YES\">Oui</String>\r\n"
                                                      u"  <String _locID=\"LS_NO\">Non, {B} merci</String>");
const std::u16string kFrenchTrophies =
    StringsDocument(u"  <TrophyName _locID=\"TT_SLIDE\">%d glissades</TrophyName>");

// English is loaded first; a damaged French file must leave it all in place.
class LocalizedStringsDamageTest : public ::testing::Test, public BankFixture
{
protected:
    // The load is asserted here because every later check compares against this English state.
    void SetUp() override
    {
        WriteStrings("_en", u"<String _locID=\"LS_YES\">Yes</String>");
        WriteTrophies("_en", u"<TrophyName _locID=\"TT_SLIDE\">%d Slides</TrophyName>");
        ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    }

    void ExpectEnglishKept(const std::string& what)
    {
        EXPECT_EQ(bank.GetLanguage(), 0) << what;
        EXPECT_EQ(std::u16string(bank.GetString(LS_YES)), u"Yes") << what;
        // Only the French file has this id, so it stays missing unless part of a refused file was
        // taken over.
        EXPECT_EQ(std::u16string(bank.GetString(LS_NO)), u"**MISSING_STRING**") << what;
        EXPECT_EQ(std::u16string(bank.GetTrophyName(1, 2)), u"2 Slides") << what;
    }

    // Can be called repeatedly on the same bank, since a refused load leaves it as it was.
    void ExpectFrenchRefused(const std::string& what, const char* fileName)
    {
        EXPECT_EQ(bank.Load(1), 0) << what;
        EXPECT_NE(bank.GetLoadError().find(fileName), std::string::npos)
            << what << ": " << bank.GetLoadError();
        ExpectEnglishKept(what);
    }
};

TEST_F(LocalizedStringsDamageTest, TheUndamagedFilesLoad)
{
    WriteBytes("Strings_fr.XML", Utf16Bytes(kFrenchStrings));
    WriteBytes("TrophyText_fr.XML", Utf16Bytes(kFrenchTrophies));
    ASSERT_EQ(bank.Load(1), 1) << bank.GetLoadError();
    EXPECT_EQ(std::u16string(bank.GetString(LS_NO)), u"Non, \u2563 merci");
}

// A file cut anywhere before its root element closes is refused, wherever the cut falls: inside a
// text, a tag, a name, between elements, or within one UTF-16 unit.
TEST_F(LocalizedStringsDamageTest, EveryTruncationIsRefused)
{
    WriteBytes("TrophyText_fr.XML", Utf16Bytes(kFrenchTrophies));
    const std::string whole = Utf16Bytes(kFrenchStrings);
    // The byte count up to and including the root's closing bracket: two for the mark and two per
    // character. Cuts after that point lose only the final line break and leave a complete
    // document, so they are not tried.
    const std::size_t rootClosed =
        Utf16Bytes(kFrenchStrings.substr(0, kFrenchStrings.rfind(u'>') + 1)).size();
    // Steps by single bytes: size 0 is an empty file, 1 is half a byte-order mark, and odd sizes
    // split a character.
    for (std::size_t size = 0; size < rootClosed; ++size)
    {
        WriteBytes("Strings_fr.XML", whole.substr(0, size));
        ExpectFrenchRefused("cut at byte " + std::to_string(size), "Strings_fr.XML");
    }
}

TEST_F(LocalizedStringsDamageTest, CorruptedFilesAreRefused)
{
    // 0xD800 is the first half of a surrogate pair and must be followed by a second half; here a
    // plain letter follows.
    const std::string lonelySurrogate =
        Utf16Bytes(StringsDocument(u"<String _locID=\"LS_YES\">O\xD800ui</String>"));
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"only a byte-order mark", "\xFF\xFE"},
        {"binary garbage", std::string("\x00\x01\xFE\x80\x7F\x00\x00\xC3", 8)},
        {"unpaired surrogate", lonelySurrogate},
        {"unclosed attribute value", Utf16Bytes(StringsDocument(u"<String _locID=\"LS_YES>Oui</String>"))},
        {"end tag without a start",
         Utf16Bytes(StringsDocument(u"</String><String _locID=\"LS_YES\">Oui</String>"))},
        {"no element at all", Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n")},
        {"UTF-8 cut inside a character", "<Strings><String _locID=\"LS_YES\">Oui \xC3"},
    };
    // The trophy file is intact throughout, so any refusal comes from the strings file.
    WriteBytes("TrophyText_fr.XML", Utf16Bytes(kFrenchTrophies));
    for (const auto& c : cases)
    {
        WriteBytes("Strings_fr.XML", c.bytes);
        ExpectFrenchRefused(c.what, "Strings_fr.XML");
    }
}

TEST_F(LocalizedStringsDamageTest, ADamagedTrophyFileRefusesTheWholeLanguage)
{
    WriteBytes("Strings_fr.XML", Utf16Bytes(kFrenchStrings));
    // Sixty bytes are the mark and 29 characters, which ends inside the XML declaration. The
    // strings file is valid, but its texts must not be taken over on their own.
    WriteBytes("TrophyText_fr.XML", Utf16Bytes(kFrenchTrophies).substr(0, 60));
    ExpectFrenchRefused("trophy file cut", "TrophyText_fr.XML");
}

TEST_F(LocalizedStringsDamageTest, ADamagedFirstLoadKeepsTheBuiltInMessages)
{
    // The fixture's bank already holds English, so a new one is needed; it reads from the same
    // folder.
    CLocalizedStringsBank fresh;
    fresh.SetXMLFolder(bank.GetXMLFolder().c_str());
    // 41 bytes are the mark, 19 characters and half of the next one.
    WriteBytes("Strings_fr.XML", Utf16Bytes(kFrenchStrings).substr(0, 41));
    WriteBytes("TrophyText_fr.XML", Utf16Bytes(kFrenchTrophies));

    EXPECT_EQ(fresh.Load(1), 0);
    EXPECT_EQ(std::u16string(fresh.GetString(LS_PROBLEM_READ_GENERIC)).substr(0, 27),
              u"There was problem reading g");
    // The placeholder, not the missing marker, shows that the bank still counts as never loaded.
    EXPECT_EQ(std::u16string(fresh.GetString(LS_YES)), u"**Placeholder String**");
}

} // namespace
