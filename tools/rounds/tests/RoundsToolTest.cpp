// The round tools: the report and play of re-rounds on the sample event, its refusal of a damaged
// copy, and the sample rounds that re-sample-rounds writes.

#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/RoundTarget.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/rounds/EventLevel.h"
#include "tools/rounds/RoundsOptions.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// This must stay above the two paths built from it, since constants of one file are initialised in
// the order they are defined.
const std::string kContent = RE_CONTENT_SOURCE_DIR;
const std::string kEvent = kContent + "/Data/Worlds/W01_Sample/S01_Basics/E01_Freestyle";
const std::string kMap = kContent + "/Data/Maps/Sample.XML";

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// compare two files therefore first assert that one is not empty, or two missing files would count
// as equal.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any file of that name. Binary mode keeps the line ends, so line numbers counted in the
// text hold for the file.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Counts the places where the part occurs, so a line that holds it twice counts twice. The search
// goes on one character after each find, which lets finds overlap: "aa" is found twice in "aaa".
int CountLines(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Pixels of the ball colour outside the columns of the play area in a picture of the play view
// (level x -960 to 2880 on 960 pixels: the play area is columns 240 to 720).
int BallPixelsBesideThePlayArea(const std::string& path)
{
    int nWidth = 0;
    int nHeight = 0;
    int nChannels = 0;
    // Asking for four channels makes each pixel four bytes whatever the picture stores, which the
    // offset below relies on.
    stbi_uc* pPixels = stbi_load(path.c_str(), &nWidth, &nHeight, &nChannels, 4);
    // The -1 is no valid count: it fails a test that expects 0 and is not above 0 either, so an
    // unreadable picture never passes for a good one.
    if (!pPixels)
        return -1;
    int n = 0;
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            const stbi_uc* p = pPixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(nWidth) +
                                          static_cast<std::size_t>(x)) *
                                             4u;
            // The match is exact, so shaded or blended edge pixels of a ball are not counted.
            const bool bBall = p[0] == 0x80 && p[1] == 0xFF && p[2] == 0x80;
            // Four pixels are left free on each side of columns 240 and 720, which is 16 level
            // units at 4 units a pixel. A ball that touches the border of the play area is thus
            // not taken for one outside.
            n += bBall && (x < 236 || x > 724) ? 1 : 0;
        }
    }
    stbi_image_free(pPixels);
    return n;
}

// --- The sample event

TEST(SampleEventTest, TheLevelDescriptionHoldsTheLevelCRCOfItsRounds)
{
    // Declared before the level, so it is there while the level loads and is destroyed after it.
    // The next test keeps the same order.
    CLevelWithoutClips companions;
    CEventLevel level;
    std::vector<std::string> problems;
    // Asserted rather than expected, because the lines below read the loaded level. The first
    // problem is printed only if there is one.
    ASSERT_TRUE(level.Load(kEvent, kMap, problems)) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ("Sample.XML", level.Info().mapName);
    EXPECT_EQ(30, level.Info().nTargetType);
    EXPECT_EQ(30, level.Scene().m_nGameMode);
    ASSERT_EQ(3, level.Scene().m_Rounds.GetSize());
    EXPECT_EQ(level.Info().dwLevelCRC32, level.ComputedLevelCRC())
        << "update LevelCRC32 in LevelInfo.XML to what re-rounds prints";
    for (const CGameRound* pRound : level.Scene().m_Rounds)
        EXPECT_EQ(pRound->m_dwCurrentCRC, pRound->m_dwSavedCRC);
}

TEST(SampleEventTest, TheHandWrittenRoundHoldsEveryTutorialKindABoundBallAndAnOldType)
{
    CLevelWithoutClips companions;
    CEventLevel level;
    std::vector<std::string> problems;
    ASSERT_TRUE(level.Load(kEvent, kMap, problems));
    // Rounds are indexed from 0, so this is the third round, Round3.XML.
    const CGameRound& round = *level.Scene().m_Rounds[2];
    std::vector<int> kinds;
    for (const CTutorialElement* pElement : round.m_TutorialElements)
        kinds.push_back(pElement->m_nKind);
    // Comparing the whole list checks the order as well as the kinds, and the links below depend
    // on it: they pick elements by position.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), kinds);
    // Links are compared as pointers: the element at index 5 must point to the very object at
    // index 1, not to an equal one.
    EXPECT_EQ(round.m_TutorialElements[1], round.m_TutorialElements[5]->m_pLinked)
        << "the tip names the barrier";
    EXPECT_EQ(round.m_TutorialElements[2], round.m_TutorialElements[6]->m_pLinked)
        << "the HUD tip the enforcer";
    // The count is asserted before the powders are indexed; the targets are guarded in the same
    // way below.
    ASSERT_EQ(2, round.m_Powders.GetSize());
    // The first line slot is in use and the second is free, so the ball is bound by one line.
    EXPECT_NE(kNoStickyLine, round.m_Powders[0].m_StickyLines[0]);
    EXPECT_EQ(kNoStickyLine, round.m_Powders[0].m_StickyLines[1]);
    EXPECT_EQ(JELLY_BOMB, round.m_Powders[1].m_nJellyType) << "old Type 1";
    ASSERT_EQ(1, round.m_Targets.GetSize());
    // An air strike: the slam that lands the Drobble on the bomb (no stunt advances a Hammer target, so
    // the event could never end with one).
    EXPECT_STREQ("AirStrike", gRoundTargetNames[round.m_Targets[0].m_nType]);
}

// Runs the real program into an empty folder and compares with the files of the content tree. A
// change to the generator or to a stored round breaks the match until the files are written anew.
TEST(SampleEventTest, RegeneratingTheSampleRoundsGivesTheSameBytes)
{
    testkit::TempDir dir;
    const testkit::ProgramRun run = testkit::RunProgram({RE_SAMPLE_ROUNDS_EXE, dir.Path().string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    for (const char* pszFile : {"Round1.XML", "Round2.XML"})
    {
        const std::string made = FileText(dir.Path() / pszFile);
        ASSERT_FALSE(made.empty()) << pszFile;
        EXPECT_EQ(FileText(std::filesystem::path(kEvent) / pszFile), made)
            << pszFile << " differs from what re-sample-rounds writes: run it into the event folder";
    }
}

TEST(SampleEventTest, RegeneratingTheRoundsEventGivesTheSameBytes)
{
    const std::string event = kContent + "/Data/Worlds/W01_Sample/S01_Basics/E07_Rounds";
    testkit::TempDir dir;
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_SAMPLE_ROUNDS_EXE, "--rounds-event", dir.Path().string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The program prints the path of each file it wrote, so this catches a file too many, which
    // the loop below would not see.
    EXPECT_EQ(3, CountLines(run.out, ".XML"));
    for (const char* pszFile : {"Round1.XML", "Round2.XML", "Round3.XML"})
    {
        const std::string made = FileText(dir.Path() / pszFile);
        ASSERT_FALSE(made.empty()) << pszFile;
        EXPECT_EQ(FileText(std::filesystem::path(event) / pszFile), made)
            << pszFile
            << " differs from what re-sample-rounds --rounds-event writes: run it into the event folder";
    }
}

// The banks lie in one shared folder and not in an event's, so the comparison is with
// content/Data/Creatures.
TEST(SampleEventTest, RegeneratingTheSampleBanksGivesTheSameBytes)
{
    const std::string creatures = kContent + "/Data/Creatures";
    testkit::TempDir dir;
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_SAMPLE_ROUNDS_EXE, "--banks", dir.Path().string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(4, CountLines(run.out, "Bank.XML"));
    for (const char* pszFile : {"FragmentBank.XML", "DrobbleBank.XML", "BombBank.XML", "SenseiBank.XML"})
    {
        const std::string made = FileText(dir.Path() / pszFile);
        ASSERT_FALSE(made.empty()) << pszFile;
        EXPECT_EQ(FileText(std::filesystem::path(creatures) / pszFile), made)
            << pszFile
            << " differs from what re-sample-rounds --banks writes: run it into content/Data/Creatures";
    }
}

// --- re-rounds

TEST(RoundsToolTest, ItPrintsEachRoundAndTheLevelCRC)
{
    const testkit::ProgramRun run = testkit::RunProgram({RE_ROUNDS_EXE, kEvent, "--map", kMap});
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The numbers in brackets add up to the groups: 6 + 2 + 1 + 0 + 0 = 9. The whole text is
    // matched, so a body that falls into another class fails here even if the total stays 9.
    EXPECT_EQ(1,
              CountLines(run.out, "Round1.XML: 9 groups (6 Drobbles, 2 bombs, 1 coins, 0 marked, 0 other)"))
        << run.out;
    EXPECT_EQ(1, CountLines(run.out, "Round2.XML: 9 groups (5 Drobbles, 3 bombs, 1 coins"));
    EXPECT_EQ(1, CountLines(run.out, "2 attachments")) << "the joined pair of Round2";
    EXPECT_EQ(1, CountLines(run.out, "Round3.XML: 2 groups (1 Drobbles, 1 bombs"));
    EXPECT_EQ(1, CountLines(run.out, "7 tutorial elements"));
    // One for each of the three rounds; the level's own CRC must not be printed in this form, or
    // the count would be 4.
    EXPECT_EQ(3, CountLines(run.out, ", CRC 0x"));
    EXPECT_TRUE(Contains(run.out, "LevelInfo.XML agrees")) << run.out;
}

TEST(RoundsToolTest, ADamagedCopyIsRefusedWithFileLineAndReason)
{
    testkit::TempDir dir;
    // The event is copied whole, because the damage is done to one file while the others must
    // still load.
    std::filesystem::copy(kEvent, dir.Path(), std::filesystem::copy_options::recursive);
    std::string text = FileText(dir.Path() / "Round2.XML");
    // The third line of the file is the first powder; its first spring now ends at a ball of no powder.
    const std::size_t at = text.find("<Spring Ball0=\"");
    ASSERT_NE(std::string::npos, at);
    // The searched text has 15 characters, so replacing 16 also takes the first digit of the ball
    // number; what is left of it becomes the value of Old. Ball0="12" turns into Ball0="9999"
    // Old="2". The XML stays well formed, so the refusal must come from the ball number and not
    // from the parser.
    text.replace(at, 16, "<Spring Ball0=\"9999\" Old=\"");
    WriteText(dir.Path() / "Round2.XML", text);
    const int nLine =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));

    const testkit::ProgramRun run = testkit::RunProgram({RE_ROUNDS_EXE, dir.Path().string(), "--map", kMap});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(Contains(run.err, "Round2.XML line " + std::to_string(nLine) + ": a spring's ball 9999"))
        << run.err;
    EXPECT_TRUE(run.out.empty()) << "nothing is reported of a level that did not load";
}

TEST(RoundsToolTest, PlayingRoundOneShowsItsGroupsFlyingInToLand)
{
    testkit::TempDir dir;
    const std::string prefix = (dir.Path() / "frame").string();
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_ROUNDS_EXE, kEvent, "--map", kMap, "--play", "1", "--png", prefix});
    ASSERT_EQ(0, run.exitCode) << run.err << run.out;
    // Nine is the number of groups the report gives for Round1.XML, so each group must both enter
    // and land.
    EXPECT_EQ(9, CountLines(run.out, " enters at ("));
    EXPECT_EQ(9, CountLines(run.out, " lands 0.000")) << "within a thousandth of its place";
    EXPECT_EQ(1, CountLines(run.out, "every group has landed"));
    // Picture numbers start at 0 and have four digits; the sixth picture must exist as well, so
    // the flight is seen at several moments.
    EXPECT_TRUE(std::filesystem::exists(prefix + "0000.png"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "0005.png"));
    EXPECT_TRUE(Contains(run.out, " pictures, " + prefix + "0000.png to "));
    int nPicturesWithEntries = 0;
    std::string last;
    // Walks the pictures in order until a number is missing, which leaves the last one in `last`.
    // The zeros are right for 0 to 99: "000" with 7 gives 0007, "00" with 12 gives 0012. A play
    // with more pictures than that needs other padding here.
    for (int i = 0; std::filesystem::exists(prefix + (i < 10 ? "000" : "00") + std::to_string(i) + ".png");
         ++i)
    {
        last = prefix + (i < 10 ? "000" : "00") + std::to_string(i) + ".png";
        // Only a count above 0 adds to the sum, so a picture that cannot be read does not pass for
        // one with groups in flight.
        nPicturesWithEntries += BallPixelsBesideThePlayArea(last) > 0 ? 1 : 0;
    }
    EXPECT_GE(nPicturesWithEntries, 2) << "groups are seen flying in from beside the play area";
    // Reads the last picture found. A missing or unreadable one gives -1 and fails too.
    EXPECT_EQ(0, BallPixelsBesideThePlayArea(last)) << "and have all landed inside it";
}

TEST(RoundsToolTest, ARoundWithTutorialElementsDoesNotPlayYet)
{
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_ROUNDS_EXE, kEvent, "--map", kMap, "--play", "3"});
    // Code 1 stands for a round that cannot be played, unlike the 2 of a wrong command line.
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(Contains(run.err, "round 3 has tutorial elements")) << run.err;
    // Play numbers count from 1, so with three rounds 4 is the first that does not exist.
    const testkit::ProgramRun missing =
        testkit::RunProgram({RE_ROUNDS_EXE, kEvent, "--map", kMap, "--play", "4"});
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_TRUE(Contains(missing.err, "no round 4")) << missing.err;
}

TEST(RoundsToolTest, OneFileIsReportedOrRefusedWithFileLineAndReason)
{
    // A single file is read without an event folder or a map.
    const testkit::ProgramRun bank =
        testkit::RunProgram({RE_ROUNDS_EXE, "--file", kContent + "/Data/Creatures/DrobbleBank.XML"});
    ASSERT_EQ(0, bank.exitCode) << bank.err;
    EXPECT_EQ(1, CountLines(bank.out, "DrobbleBank.XML: 4 groups (4 Drobbles")) << bank.out;

    testkit::TempDir dir;
    std::string text = FileText(kContent + "/Data/Creatures/BombBank.XML");
    const std::size_t at = text.find("<Spring Ball0=\"");
    ASSERT_NE(std::string::npos, at);
    // The same 16-character replacement as in the damaged event: well-formed XML with a ball
    // number that no powder has.
    text.replace(at, 16, "<Spring Ball0=\"9999\" Old=\"");
    WriteText(dir.Path() / "BombBank.XML", text);
    const int nLine =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    const testkit::ProgramRun damaged =
        testkit::RunProgram({RE_ROUNDS_EXE, "--file", (dir.Path() / "BombBank.XML").string()});
    EXPECT_EQ(1, damaged.exitCode);
    EXPECT_TRUE(
        Contains(damaged.err, "BombBank.XML line " + std::to_string(nLine) + ": a spring's ball 9999"))
        << damaged.err;
    // Standard output stays empty on a refusal, so a caller that reads it gets no half report.
    EXPECT_TRUE(damaged.out.empty());
}

// The editors' other files of an event read by the game's readers: the LED settings and the colours,
// each sound copy reported, each damaged copy refused with file, line and reason.
TEST(RoundsToolTest, TheLEDSettingsAndColourFilesAreReportedOrRefused)
{
    testkit::TempDir dir;
    const std::string led =
        FileText(kContent + "/Data/Worlds/W01_Sample/S02_Tricks/E01_SlideTraining/LED.XML");
    ASSERT_FALSE(led.empty());
    // The channel values of an entry differ and no two entries are alike, so swapped channels or
    // entries would show in the printed line.
    const std::string colors = "<Colors R0=\"200\" G0=\"30\" B0=\"30\" R1=\"30\" G1=\"200\" B1=\"30\" "
                               "R2=\"30\" G2=\"30\" B2=\"200\" R3=\"220\" G3=\"200\" B3=\"20\"/>\n";
    // Just one of the two texts is filled in each case. An empty one is contained in any output
    // and checks nothing; an empty pszErr also means that exit code 0 is expected.
    struct TCase
    {
        const char* pszFile;
        std::string text;
        const char* pszOut;
        const char* pszErr;
    };
    // Cutting the LED text in half leaves its elements open, which must be reported with a line,
    // while the Round element is sound XML with the wrong root. The lower-case colors.xml is only
    // recognised if the name is compared without regard to case, and its tag is never closed.
    const TCase cases[] = {
        {"LED.XML", led,
         "LED.XML: LED size 4.00, speed 0.05, glow only 0, centre (0.0, 80.0, 1.0), 3 screens", ""},
        {"LED.XML", led.substr(0, led.size() / 2), "", "LED.XML line "},
        {"LED.XML", "<Round Seconds=\"30\"/>\n", "", "LED.XML line 1: the root element is not LEDScreenInfo"},
        {"Colors.XML", colors, "Colors.XML: 0 (200 30 30) 1 (30 200 30) 2 (30 30 200) 3 (220 200 20)", ""},
        {"colors.xml", "<Colors R0=\"1\"\n", "", "colors.xml line "},
        {"Colors.XML", "<Other/>\n", "", "Colors.XML line 1: no Colors element"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 40));
        WriteText(dir.Path() / c.pszFile, c.text);
        const testkit::ProgramRun run =
            testkit::RunProgram({RE_ROUNDS_EXE, "--file", (dir.Path() / c.pszFile).string()});
        EXPECT_EQ(*c.pszErr ? 1 : 0, run.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.out, c.pszOut)) << run.out;
        EXPECT_TRUE(Contains(run.err, c.pszErr)) << run.err;
        // Colors.XML and colors.xml are one file on a file system that ignores case, so it is
        // removed before the next case writes its own.
        std::filesystem::remove(dir.Path() / c.pszFile);
    }
}

// Most of the checks call the parser directly, with the arguments after the program's name; only
// the last part starts the program, to see its exit code and usage text.
TEST(RoundsToolTest, TheCommandLineIsChecked)
{
    struct TCase
    {
        std::vector<std::string> args;
        const char* pszError;
    };
    // The cases cover a missing folder, one too many, options without a value or with a bad one,
    // and options that do not go together: --png without --play, and --file next to an event
    // folder.
    const TCase cases[] = {{{}, "no event folder"},
                           {{"a", "b"}, "more than one event folder"},
                           {{"a", "--play"}, "--play needs a value"},
                           {{"a", "--play", "0"}, "--play takes a positive number"},
                           {{"a", "--every", "x"}, "--every takes a positive number"},
                           {{"a", "--png", "p"}, "--png goes with --play"},
                           {{"a", "--frobnicate"}, "unknown option --frobnicate"},
                           {{"a", "--file", "f.XML"}, "--file reads one file alone"},
                           {{"--file"}, "--file needs a value"}};
    for (const TCase& c : cases)
    {
        // New options and a new error for each case, so nothing left by the one before can satisfy
        // the check.
        TRoundsOptions options;
        std::string error;
        EXPECT_FALSE(ParseRoundsOptions(c.args, options, error));
        EXPECT_TRUE(Contains(error, c.pszError)) << error;
    }
    TRoundsOptions options;
    std::string error;
    // A full valid line: the value of each option must land in its own field, and --play also sets
    // bPlay. The numbers 2 and 3 differ so that a mix-up of round and interval would show.
    ASSERT_TRUE(ParseRoundsOptions({"ev", "--map", "m.XML", "--play", "2", "--png", "p", "--every", "3"},
                                   options, error));
    EXPECT_EQ("ev", options.eventFolder);
    EXPECT_EQ("m.XML", options.mapPath);
    EXPECT_TRUE(options.bPlay);
    EXPECT_EQ(2, options.play.nRound);
    EXPECT_EQ("p", options.play.pngPrefix);
    EXPECT_EQ(3, options.play.nEvery);

    // Without arguments the parser's refusal becomes exit code 2, and the usage goes to the error
    // stream.
    const testkit::ProgramRun run = testkit::RunProgram({RE_ROUNDS_EXE});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(Contains(run.err, "usage: re-rounds")) << run.err;
}

} // namespace
