/*
 * Pins down how a bank loads, looks up and forgets its texts, using small files written for each
 * test. A load needs a strings file and a trophy file for the language; texts are then fetched by
 * id, and trophy texts also take a count. Before the first load and after FreeAll, lookups give a
 * placeholder, while after a load an id without a text gives a missing-string marker. Trophy texts
 * go through a buffer that later calls reuse, so the tests copy each result before comparing it.
 */
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Localization/LocalizationTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using localization_test::BankFixture;

constexpr char16_t kMissing[] = u"**MISSING_STRING**";
// Stands for "nothing loaded", in contrast to kMissing, which means a load took place but gave
// this id no text.
constexpr char16_t kPlaceholder[] = u"**Placeholder String**";

// Copies the text so that contents are compared, not addresses. A null pointer becomes a readable
// word, because building a string from null is undefined behaviour.
std::u16string Text(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string(u"(null)");
}

// Both bases are built anew for each test, so no test sees another's files or loaded texts.
class LocalizedStringsBankTest : public ::testing::Test, public BankFixture
{
protected:
    // Writes both files even when a test cares about one, because Load reports failure if either
    // is missing.
    void WriteEnglish(std::u16string_view strings, std::u16string_view trophies = u"")
    {
        WriteStrings("_en", strings);
        WriteTrophies("_en", trophies);
    }
};

TEST_F(LocalizedStringsBankTest, BeforeTheFirstLoadOnlyTheBuiltInMessagesHaveTexts)
{
    EXPECT_EQ(
        Text(bank.GetString(LS_PROBLEM_READ_GENERIC)),
        u"There was problem reading game data, the game will now close.\n\nIf the problem persists, try "
        u"re-downloading the game.");
    EXPECT_EQ(Text(bank.GetString(LS_STORAGE_DEVICE_REMOVED)),
              u"The active storage device has been removed, please select a new storage device.");
    // Ids far outside the table, such as -1 and 100000, get the same placeholder as valid ones
    // instead of a null pointer.
    for (int id : {0, 64, 69, 350, -1, 351, 100000})
        EXPECT_EQ(Text(bank.GetString(id)), kPlaceholder) << id;
    EXPECT_EQ(Text(bank.GetTrophyName(1, 3)), kPlaceholder);
    EXPECT_EQ(bank.GetLanguage(), CLocalizedStringsBank::kNoLanguage);
    EXPECT_STREQ(bank.GetLanguageSuffix().c_str(), "_en");
}

TEST_F(LocalizedStringsBankTest, LoadStoresTextsByIdWithButtonGlyphs)
{
    // The second entry shows that element, attribute and id are matched without regard to case.
    // The last four are dropped without failing the load: two ids that are not accepted, an
    // attribute with another name, and an element of another kind.
    WriteEnglish(u"<String _locID=\"LS_YES\">Yes</String>\r\n"
                 u"<string _LOCID=\"ls_no\">No</string>\r\n"
                 u"<String _locID=\"LS_PRESS_START\">Press {A} to jump</String>\r\n"
                 u"<String _locID=\"LS_OK\">Tom &amp; Jerry &#x263A;</String>\r\n"
                 u"<String _locID=\"LS_NOT_AN_ID\">Lost</String>\r\n"
                 u"<String _locID=\"LS_Last\">Lost</String>\r\n"
                 u"<String id=\"LS_CANCEL\">Lost</String>\r\n"
                 u"<Other _locID=\"LS_BACK\">Lost</Other>\r\n");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetString(LS_YES)), u"Yes");
    EXPECT_EQ(Text(bank.GetString(LS_NO)), u"No");
    EXPECT_EQ(Text(bank.GetString(LS_PRESS_START)), u"Press \u2562 to jump");
    EXPECT_EQ(Text(bank.GetString(LS_OK)), u"Tom & Jerry \u263A");
    // A load also replaces the built-in messages: the storage text that was there before the first
    // load is now missing, as the file does not define it. The casts give the list one element
    // type.
    for (int id :
         {int(LS_CANCEL), int(LS_BACK), int(LS_PROBLEM_READ_SAVE_CORRUPT), int(LS_STORAGE_DEVICE_REMOVED)})
        EXPECT_EQ(Text(bank.GetString(id)), kMissing) << id;
    // Needs no entry in the file; it is empty rather than missing.
    EXPECT_EQ(Text(bank.GetString(LS_EMPTY_STRING)), u"");
    EXPECT_EQ(bank.GetLanguage(), 0);
    EXPECT_TRUE(bank.GetLoadError().empty());
}

TEST_F(LocalizedStringsBankTest, FileTextsForTheEmptyStringAndRepeatedIdsAreKept)
{
    // The empty string is only a default that a file may override, and the later of two entries
    // for one id wins.
    WriteEnglish(u"<String _locID=\"LS_EMPTY_STRING\">Not so empty</String>"
                 u"<String _locID=\"LS_YES\">First</String><String _locID=\"LS_YES\">Second</String>");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetString(LS_EMPTY_STRING)), u"Not so empty");
    EXPECT_EQ(Text(bank.GetString(LS_YES)), u"Second");
}

// The parser hands out long texts in pieces of 2,048 characters: every piece belongs to the text,
// including a brace code that straddles two pieces.
TEST_F(LocalizedStringsBankTest, LongTextsArriveWhole)
{
    // The opening brace is character 2046 and the B is 2047, the last of the first piece; the
    // closing brace starts the second. Converting piece by piece would miss the code, so the glyph
    // appears only if the pieces are joined first.
    std::u16string longText(2046, u'a');
    longText += u"{B}";
    longText += std::u16string(5000, u'z');
    WriteEnglish(u"<String _locID=\"LS_LOADING_TIP_1\">" + longText + u"</String>");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    const std::u16string expected = std::u16string(2046, u'a') + u"\u2563" + std::u16string(5000, u'z');
    EXPECT_EQ(Text(bank.GetString(LS_LOADING_TIP_1)), expected);
}

TEST_F(LocalizedStringsBankTest, TextOutsideAStringElementBelongsToNoId)
{
    // The stray words must not be added to "Yes", the text before them. A child element ends the
    // text of its parent, so "tail" is dropped and only "No" remains.
    WriteEnglish(
        u"<String _locID=\"LS_YES\">Yes</String> stray words <String _locID=\"LS_NO\">No<br/>tail</String>");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetString(LS_YES)), u"Yes");
    EXPECT_EQ(Text(bank.GetString(LS_NO)), u"No");
}

TEST_F(LocalizedStringsBankTest, EachLanguageReadsItsOwnFilesAndUnchosenMeansEnglish)
{
    const char* suffixes[] = {"_en", "_fr", "_it", "_de", "_es", "_jp"};
    for (int language = 0; language < 6; ++language)
    {
        const std::string suffix = suffixes[language];
        // Each file's text is its own suffix, so a bank reading the wrong file shows at once which
        // one it took. Widening character by character works because the suffixes are plain ASCII.
        WriteStrings(suffix, u"<String _locID=\"LS_YES\">" + std::u16string(suffix.begin(), suffix.end()) +
                                 u"</String>");
        // An empty trophy file is enough for the load to succeed.
        WriteTrophies(suffix, u"");
    }
    for (int language = 0; language < 6; ++language)
    {
        ASSERT_EQ(bank.Load(language), 1) << bank.GetLoadError();
        const std::string suffix = suffixes[language];
        EXPECT_EQ(Text(bank.GetString(LS_YES)), std::u16string(suffix.begin(), suffix.end()));
        EXPECT_STREQ(bank.GetLanguageSuffix().c_str(), suffixes[language]);
        EXPECT_STREQ(bank.BuildFileName(CLocalizedStringsBank::kTrophyTextFile).c_str(),
                     (Folder().string() + "/TrophyText" + suffix + ".XML").c_str());
    }

    ASSERT_EQ(bank.LoadLanguage(CLocalizedStringsBank::kNoLanguage), 1);
    EXPECT_EQ(bank.GetLanguage(), 0);
    EXPECT_EQ(Text(bank.GetString(LS_YES)), u"_en");
    for (int outside : {CLocalizedStringsBank::kNoLanguage, 7, -1})
    {
        // Loading Italian first means that a call which did nothing would leave "_it" and fail, so
        // English must really be loaded again.
        ASSERT_EQ(bank.Load(2), 1);
        ASSERT_EQ(bank.Load(outside), 1) << outside;
        EXPECT_EQ(Text(bank.GetString(LS_YES)), u"_en") << outside;
        EXPECT_STREQ(bank.GetLanguageSuffix().c_str(), "_en") << outside;
    }
}

TEST_F(LocalizedStringsBankTest, MissingFilesLeaveMissingTextsAndSaySo)
{
    WriteEnglish(u"<String _locID=\"LS_NO\">No</String>",
                 u"<TrophyName _locID=\"TT_SLIDE\">%d Slides</TrophyName>");
    ASSERT_EQ(bank.Load(0), 1);
    WriteStrings("_fr", u"<String _locID=\"LS_YES\">Oui</String>");

    // A missing file is a partial failure: Load returns 0, yet the language changes, the strings
    // that were found are used, and the English texts are gone. A damaged file, by contrast,
    // leaves the previous language in place.
    EXPECT_EQ(bank.Load(1), 0);
    EXPECT_NE(bank.GetLoadError().find("TrophyText_fr.XML"), std::string::npos) << bank.GetLoadError();
    EXPECT_EQ(bank.GetLanguage(), 1);
    EXPECT_EQ(Text(bank.GetString(LS_YES)), u"Oui");
    EXPECT_EQ(Text(bank.GetString(LS_NO)), kMissing);
    EXPECT_EQ(Text(bank.GetTrophyName(1, 4)), kMissing);

    // With neither file present, the error names the strings file, and the French "Oui" must not
    // survive.
    EXPECT_EQ(bank.Load(3), 0);
    EXPECT_NE(bank.GetLoadError().find("Strings_de.XML"), std::string::npos) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetString(LS_YES)), kMissing);
    EXPECT_EQ(Text(bank.GetString(LS_EMPTY_STRING)), u"");
}

TEST_F(LocalizedStringsBankTest, TrophyTextsTakeTheirCount)
{
    // Only %d is replaced by the count. The other format codes in the sniper text have to come out
    // as written, so the file's text cannot be passed to a printf-style function as its format.
    WriteEnglish(u"<String _locID=\"LS_YES\">Yes</String>",
                 u"<TrophyName _locID=\"TT_SLIDE\">%d Slides</TrophyName>"
                 u"<trophytip _locid=\"tt_slide\">Perform %d {A} slides</trophytip>"
                 u"<TrophyName _locID=\"TT_BOMB_MAMMOTH\">%d Mammoths</TrophyName>"
                 u"<TrophyTip _locID=\"TT_BOMB_MAMMOTH\">Get %d Mammoths</TrophyTip>"
                 u"<TrophyName _locID=\"TT_SNIPER\">%s%n%x%ls snipers: %d</TrophyName>"
                 u"<TrophyName _locID=\"TT_NOT_A_TROPHY\">Lost</TrophyName>");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetTrophyName(1, 12)), u"12 Slides");
    EXPECT_EQ(Text(bank.GetTrophyTip(1, 3)), u"Perform 3 \u2562 slides");
    EXPECT_EQ(Text(bank.GetTrophyName(9, 2)), u"%s%n%x%ls snipers: 2");
    // Trophy 2 is valid but has no text in this file, so it is reported missing. Numbers outside
    // the table, 25 and -1, give an empty text instead, and the id lookup gives null.
    EXPECT_EQ(Text(bank.GetTrophyName(2, 1)), kMissing);
    EXPECT_EQ(Text(bank.GetTrophyName(25, 1)), u"");
    EXPECT_EQ(Text(bank.GetTrophyTip(-1, 1)), u"");
    EXPECT_STREQ(CLocalizedStringsBank::GetTrophyIdName(21), "TT_BOMB_MAMMOTH");
    EXPECT_EQ(CLocalizedStringsBank::GetTrophyIdName(25), nullptr);
}

TEST_F(LocalizedStringsBankTest, TheMammothHasFixedTextsForOneToThreeAndTheFileTextOtherwise)
{
    // The German files show that the fixed texts for 1 to 3 are the English ones whatever language
    // is loaded, and that they win over the file.
    WriteStrings("_de", u"");
    WriteTrophies("_de", u"<TrophyName _locID=\"TT_BOMB_MAMMOTH\">%d Mammut</TrophyName>"
                         u"<TrophyTip _locID=\"TT_BOMB_MAMMOTH\">%d Mammut-Explosionen</TrophyTip>");
    ASSERT_EQ(bank.Load(3), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetTrophyName(21, 1)), u"The\r\nMammoth");
    EXPECT_EQ(Text(bank.GetTrophyName(21, 2)), u"Double\r\nMammoth");
    EXPECT_EQ(Text(bank.GetTrophyName(21, 3)), u"Triple\r\nMammoth");
    EXPECT_EQ(Text(bank.GetTrophyTip(21, 1)), u"Get A single\r\nMammoth pod\r\nExplosion");
    EXPECT_EQ(Text(bank.GetTrophyTip(21, 3)), u"Get Three\r\nMammoth pod\r\nExplosions");
    // Other values must not show whatever an earlier call left in the buffer.
    EXPECT_EQ(Text(bank.GetTrophyName(21, 4)), u"4 Mammut");
    // Zero counts as an ordinary value and goes to the file's text, like 4.
    EXPECT_EQ(Text(bank.GetTrophyTip(21, 0)), u"0 Mammut-Explosionen");
}

TEST_F(LocalizedStringsBankTest, LongTrophyTextsAreCutToTheirBuffers)
{
    // Longer than both buffers. Each result is one short of the buffer length, which leaves room
    // for the terminating zero.
    const std::u16string longText(3000, u'x');
    WriteEnglish(u"", u"<TrophyName _locID=\"TT_SPLIT\">" + longText +
                          u"</TrophyName><TrophyTip _locID=\"TT_SPLIT\">" + longText + u"</TrophyTip>");
    ASSERT_EQ(bank.Load(0), 1) << bank.GetLoadError();
    EXPECT_EQ(Text(bank.GetTrophyName(3, 0)).size(), CLocalizedStringsBank::kTrophyNameLength - 1u);
    EXPECT_EQ(Text(bank.GetTrophyTip(3, 0)).size(), CLocalizedStringsBank::kTrophyTipLength - 1u);
}

TEST_F(LocalizedStringsBankTest, FreeAllForgetsEveryText)
{
    WriteEnglish(u"<String _locID=\"LS_YES\">Yes</String>",
                 u"<TrophyName _locID=\"TT_SLIDE\">%d</TrophyName>");
    ASSERT_EQ(bank.Load(0), 1);
    // This goes further back than a new bank: the built-in messages are gone as well, so every
    // lookup here gives the placeholder.
    bank.FreeAll();
    EXPECT_EQ(Text(bank.GetString(LS_YES)), kPlaceholder);
    EXPECT_EQ(Text(bank.GetString(LS_PROBLEM_READ_GENERIC)), kPlaceholder);
    EXPECT_EQ(Text(bank.GetTrophyName(1, 1)), kPlaceholder);
}

} // namespace
