/*
 * Checks the info line, which shows either the next tip of a cycle of eight or the score target of
 * the current event, together with a number. The fixture writes small string files to a temporary
 * folder, loads them into the shared string bank and builds one theme, stage and event, so that
 * each expected text is known exactly. The talent query is swapped for one the tests control.
 * Further tests call FormatTipText directly for its cutting and its conversions, and the last one
 * covers the manager's text printer.
 */
#include "powder/App/InfoLine.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/tests/App/AppFixture.h"
#include "testkit/TempDir.h"

#include <string>

namespace
{
// The language number for which the bank reads Strings_it.XML; 0 reads Strings_en.XML.
constexpr int kItalian = 2;

// Casts each unit to a char, which is right only for ASCII texts such as the ones used here. The
// text must end in a zero and must not be null.
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

// Each tip's text is its own identifier behind the prefix, so the text on show tells which string
// was looked up. The arguments go into the XML unescaped and must hold no markup characters.
std::string StringsFile(const std::string& tipPrefix, const std::string& stunts, const std::string& points)
{
    const char* const names[] = {"LS_TIP_SHARE_CLIP",          "LS_TIP_KEEP_DOING_STUNTS",
                                 "LS_TIP_BADGE_HEADBAND",      "LS_TIP_SCORE_MULTIPLIER",
                                 "LS_TIP_BADGE_AIRSTRIKE_PIN", "LS_TIP_COMBO_TIMER",
                                 "LS_TIP_BADGE_CHAIN_TROPHY",  "LS_TIP_SEVERAL_STUNTS"};
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Strings>\n";
    for (const char* name : names)
        xml += std::string("  <String _locID=\"") + name + "\">" + tipPrefix + name + "</String>\n";
    xml += "  <String _locID=\"LS_TIP_STUNTS\">" + stunts + "</String>\n";
    xml += "  <String _locID=\"LS_TIP_POINTS\">" + points + "</String>\n";
    xml += "  <String _locID=\"LS_TIP_COME_BACK\">Come back later</String>\n</Strings>\n";
    return xml;
}

// Kept outside the fixture because TalentQuery is a free function and has no fixture object to
// read from.
int gTalent9 = 0;
int TalentQuery(int nTalent)
{
    return nTalent == CInfoLine::kTargetTalent ? gTalent9 : 0;
}

// The game manager with one event and a string bank of known tip texts (English and Italian).
class InfoLineTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder.WriteFile("Strings_en.XML", StringsFile("", "%d stars: %d stunts", "%d stars: %s points"));
        // The Italian texts name the target before the stars, the English ones the stars first, so
        // the arguments have to change places with the language.
        folder.WriteFile("Strings_it.XML", StringsFile("it ", "%s stunts for %d", "%s points for %d"));
        GetLocalizedStringsBank().SetXMLFolder((folder.Path().string() + "/").c_str());
        // The folder has to be set first, since loading reads the language's file from it.
        GetLocalizedStringsBank().LoadLanguage(0);
        auto* theme = new CGameTheme("Theme");
        auto* stage = new CGameStage(theme, "NoSuchStage", (folder.Path().string() + "/").c_str());
        level = new CGameLevelData();
        level->m_nScoreTarget[1] = 25000;
        level->m_nScoreTarget[2] = 1234567;
        stage->m_Events.Add(level);
        theme->m_Stages.Add(stage);
        manager->m_Themes.Add(theme);
        gTalent9 = 0;
        previousQuery = SetTalentQuery(TalentQuery);
        // Each value gives away its index: a line showing 103 took its number from entry 3.
        for (int i = 0; i < CInfoLine::kTipValueCount; ++i)
            menu->m_anTipValues[i] = 100 + i;
    }
    void TearDown() override
    {
        SetTalentQuery(previousQuery);
        // The string bank is shared and outlives the temporary folder, so it gets its usual folder
        // back and drops the texts loaded here.
        GetLocalizedStringsBank().SetXMLFolder("Data/XML/");
        GetLocalizedStringsBank().FreeAll();
        AppFixture::TearDown();
    }

    std::string Text() const { return Narrow(manager->m_InfoLine.GetText()); }

    testkit::TempDir folder;
    CGameLevelData* level = nullptr;
    TTalentQuery previousQuery = nullptr;
};
} // namespace

TEST_F(InfoLineTest, StartsAsThreeBlanks)
{
    CInfoLine line;
    EXPECT_EQ("   ", Narrow(line.GetText()));
    EXPECT_EQ(0, line.GetCycle());
    EXPECT_EQ(0u, line.GetValue());
}

TEST_F(InfoLineTest, TipsFollowTheCycleAndWrapAfterEight)
{
    struct TRow
    {
        const char* text;
        std::uint32_t value;
    };
    // Counters 1, 3, 5 and 7 share the first value, which the target shows too.
    const TRow rows[] = {
        {"LS_TIP_SHARE_CLIP", 104},          {"LS_TIP_KEEP_DOING_STUNTS", 100},
        {"LS_TIP_BADGE_HEADBAND", 101},      {"LS_TIP_SCORE_MULTIPLIER", 100},
        {"LS_TIP_BADGE_AIRSTRIKE_PIN", 102}, {"LS_TIP_COMBO_TIMER", 100},
        {"LS_TIP_BADGE_CHAIN_TROPHY", 103},  {"LS_TIP_SEVERAL_STUNTS", 100},
    };
    // The second round starts with the counter wrapped from 7 to 0 and must show the same rows
    // again.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE("round " + std::to_string(round) + " counter " + std::to_string(i));
            EXPECT_EQ(i, manager->m_InfoLine.GetCycle());
            manager->m_InfoLine.NextTip();
            EXPECT_EQ(rows[i].text, Text());
            EXPECT_EQ(rows[i].value, manager->m_InfoLine.GetValue());
            EXPECT_EQ((i + 1) % 8, manager->m_InfoLine.GetCycle());
        }
    }
}

TEST_F(InfoLineTest, NextTipFlagShowsATipInsteadOfTheTarget)
{
    gTalent9 = 1;
    // The second argument asks for a tip: the target is passed over and the cycle moves on from 0
    // to 1, just as NextTip would do.
    manager->m_InfoLine.ShowTarget(1, 1);
    EXPECT_EQ("LS_TIP_SHARE_CLIP", Text());
    EXPECT_EQ(1, manager->m_InfoLine.GetCycle());
}

TEST_F(InfoLineTest, TargetTextByTypeStarsAndLanguage)
{
    struct TRow
    {
        int nLanguage;
        int nTargetType;
        int bThreeStars;
        const char* expected;
    };
    // Without three stars the target is entry 1, 25000, and with them entry 2, 1234567. Type 1
    // counts stunts in plain digits, while types 10 and 20 are points with commas between the
    // thousands.
    const TRow rows[] = {
        {0, 1, 0, "2 stars: 25000 stunts"},       {0, 1, 1, "3 stars: 1234567 stunts"},
        {0, 10, 0, "2 stars: 25,000 points"},     {0, 10, 1, "3 stars: 1,234,567 points"},
        {kItalian, 1, 1, "1234567 stunts for 3"}, {kItalian, 20, 0, "25,000 points for 2"},
    };
    // With the talent present the target is shown whatever the number of attempts.
    gTalent9 = 1;
    for (const TRow& row : rows)
    {
        SCOPED_TRACE(row.expected);
        GetLocalizedStringsBank().LoadLanguage(row.nLanguage);
        // Stops here if the language did not load, since the texts would then be compared with the
        // wrong file.
        ASSERT_EQ(row.nLanguage, GetLocalizedStringsBank().GetLanguage());
        level->m_nTargetType = row.nTargetType;
        manager->m_InfoLine.ShowTarget(row.bThreeStars, 0);
        EXPECT_EQ(row.expected, Text());
        EXPECT_EQ(100u, manager->m_InfoLine.GetValue());
        // Showing a target leaves the tip cycle where it was.
        EXPECT_EQ(0, manager->m_InfoLine.GetCycle());
    }
}

TEST_F(InfoLineTest, WithoutTalentNineANewPlayerIsToldToComeBack)
{
    struct TRow
    {
        int bTalent;
        int nAttempts;
        const char* expected;
    };
    // Without the talent the limit lies between 4 and 5 attempts; with it the target shows even at
    // 0. The number beside the text is the same in each row.
    const TRow rows[] = {
        {0, 0, "Come back later"},
        {0, 4, "Come back later"},
        {0, 5, "2 stars: 25,000 points"},
        {1, 0, "2 stars: 25,000 points"},
    };
    level->m_nTargetType = 10;
    for (const TRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.bTalent) + " " + std::to_string(row.nAttempts));
        gTalent9 = row.bTalent;
        manager->m_nAttemptCounter = row.nAttempts;
        manager->m_InfoLine.ShowTarget(0, 0);
        EXPECT_EQ(row.expected, Text());
        EXPECT_EQ(100u, manager->m_InfoLine.GetValue());
    }
}

TEST(InfoLineFormat, LongTextsAreCutTo511Characters)
{
    // The whole text would be 602 characters, "7 " and 600 times x. One place in the buffer goes
    // to the closing zero.
    const std::u16string format = u"%d " + std::u16string(600, u'x');
    char16_t out[CInfoLine::kCapacity];
    FormatTipText(format.c_str(), u"7", u"8", out, CInfoLine::kCapacity);
    const std::u16string text(out);
    EXPECT_EQ(511u, text.size());
    EXPECT_EQ(u"7 xx", text.substr(0, 4));
}

TEST(InfoLineFormat, NeverCutsASurrogatePair)
{
    // The emoji takes two units, 511 in all, but the buffer has room for 510 and the closing zero.
    // Only half of the pair would fit, so both halves are dropped and 509 remain.
    std::u16string format(509, u'a');
    format += u"\U0001F600";
    char16_t out[511];
    FormatTipText(format.c_str(), nullptr, nullptr, out, 511);
    EXPECT_EQ(509u, std::u16string(out).size());
}

TEST(InfoLineFormat, OnlyNumberAndTextConversionsTakeArguments)
{
    char16_t out[64];
    FormatTipText(u"%x %d%% %ls %s %n", u"1", u"two", out, 64);
    // %x and %n are copied as they stand and use up no argument, and %% becomes one percent sign.
    // %d takes the first text and %ls the second, so %s finds none left and prints nothing, which
    // leaves two blanks in a row.
    EXPECT_EQ(u"%x 1% two  %n", std::u16string(out));
    // A null format gives an empty text and still closes the buffer.
    FormatTipText(nullptr, u"1", u"2", out, 64);
    EXPECT_EQ(u"", std::u16string(out));
}

TEST_F(InfoLineTest, ALongTipIsCut)
{
    folder.WriteFile("Strings_en.XML", StringsFile(std::string(600, 'y'), "s", "p"));
    // The file was rewritten after SetUp had loaded it, so the language must be loaded again for
    // the long tip to be seen.
    GetLocalizedStringsBank().LoadLanguage(0);
    manager->m_InfoLine.NextTip();
    EXPECT_EQ(std::string(511, 'y'), Text());
}

// The printer is made once and keeps its cursor from one use to the next; without fonts it prints
// nothing and still moves down.
TEST_F(InfoLineTest, GameTextPrinterIsOneAndKeepsItsCursor)
{
    CTextPrinter* printer = manager->BeginTextPrinter();
    // An ASSERT, because the printer is used straight away.
    ASSERT_NE(nullptr, printer);
    printer->m_nX = 16;
    printer->m_nY = 32;
    printer->m_dwColor = 0xFFFFFFFF;
    printer->Printf(" >> Rec ");
    manager->EndTextPrinter(printer);
    EXPECT_EQ(printer, manager->BeginTextPrinter());
    // The second begin has not put the cursor back: it still stands one line below the 32 set
    // above.
    EXPECT_EQ(32 + printer->m_nLineHeight, printer->m_nY);
    manager->EndTextPrinter(printer);
    // Ending with no printer must be accepted.
    manager->EndTextPrinter(nullptr);
}
