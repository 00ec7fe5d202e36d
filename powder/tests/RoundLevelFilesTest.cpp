// A level's round list from its round files, saving rounds back, and the round CRC that guards
// recorded clips.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "powder/App/GameLevelData.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Round/RoundLevelCompanions.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/tests/RoundFileFixture.h"
#include "testkit/TempDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace round_file_test
{
namespace
{

// The trailing slash is part of the value, since file names are appended directly: a damaged
// second round is reported as "Level/Round2.XML".
const char kLevel[] = "Level/";

// Takes the place of the level's companion work and only records the calls, so tests can check
// which rounds had clips loaded, in which order, and how often the level CRC was asked for.
class CRecordingCompanions final : public ILevelRoundCompanions
{
public:
    void CalculateLevelCRC(CGameScene&) override { ++m_nLevelCRCs; }
    void LoadRoundClips(CGameRound& round) override
    {
        // The recorded number is the round's zero-based one, so Round1.XML appears as 0.
        m_ClipRounds.push_back(round.m_nRoundNumber);
        // Each round is the current one while its clips load.
        m_bWasCurrent = m_bWasCurrent && gGlobalPointerToScene->m_pCurrentRound == &round;
    }

    int m_nLevelCRCs = 0;
    std::vector<int> m_ClipRounds;
    bool m_bWasCurrent = true;
};

// Gives the same fixed answer to every question and records what was asked. Captions are appended
// while the text is overwritten, so the size of m_Asked is the number of questions and m_Text is
// the latest one.
class CRecordingQuestion final : public IRoundSaveQuestion
{
public:
    explicit CRecordingQuestion(bool bAnswer) : m_bAnswer(bAnswer) {}
    bool AskSaveChangedRound(const char* pszCaption, const char* pszText) override
    {
        m_Asked.emplace_back(pszCaption);
        m_Text = pszText;
        return m_bAnswer;
    }

    bool m_bAnswer;
    std::vector<std::string> m_Asked;
    std::string m_Text;
};

// Adds to the base fixture an empty Level folder and the recording companions, which
// LoadLevelRounds reaches through SetLevelRoundCompanions. No save question is installed here;
// tests that need one set their own.
class RoundLevelTest : public RoundFileTest
{
protected:
    void SetUp() override
    {
        RoundFileTest::SetUp();
        SetLevelRoundCompanions(&companions);
        std::filesystem::create_directories(m_Dir.Path() / "Level");
    }
    void TearDown() override
    {
        // Both pointers are cleared because their targets do not outlive the test: the companions
        // are a member of this fixture, and the questions are locals of the test body.
        SetLevelRoundCompanions(nullptr);
        SetRoundSaveQuestion(nullptr);
        RoundFileTest::TearDown();
    }

    // nFile is the one-based number in the file name, one more than the m_nRoundNumber the loaded
    // round gets.
    void WriteRound(int nFile, const std::string& text) const
    {
        m_Dir.WriteFile("Level/Round" + std::to_string(nFile) + ".XML", text);
    }
    // A sound round whose first ball lies at x.
    static std::string SoundRound(int x)
    {
        return RoundText("<Powder><Ball PosX=\"" + std::to_string(x) + "\"/></Powder>\n");
    }
    std::string FileText(const char* pszRelative) const
    {
        std::ifstream in(m_Dir.Path() / pszRelative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    CRecordingCompanions companions;
};

TEST_F(RoundLevelTest, RoundFilesLoadUpToTheFirstGap)
{
    WriteRound(1, SoundRound(1));
    WriteRound(2, SoundRound(2));
    WriteRound(4, SoundRound(4));
    // The second argument selects the whole list when it is 1. With 0, only the scene's current
    // round is read again, as the reload test below shows.
    const TLevelRoundsResult result = LoadLevelRounds(kLevel, 1);
    // Round3.XML does not exist, so the search stops there and Round4.XML is not loaded although
    // it is sound.
    EXPECT_EQ(2, result.m_nLoaded);
    EXPECT_TRUE(result.m_Damaged.empty());
    ASSERT_EQ(2, scene->m_Rounds.GetSize());
    EXPECT_EQ(0, scene->m_Rounds[0]->m_nRoundNumber);
    EXPECT_EQ(1, scene->m_Rounds[1]->m_nRoundNumber);
    EXPECT_EQ(2.0f, scene->m_Rounds[1]->m_Powders[0].m_Positions[0].x);
    // A freshly loaded round counts as unchanged: the two CRCs agree, so saving it would raise no
    // question.
    EXPECT_EQ(scene->m_Rounds[1]->m_dwCurrentCRC, scene->m_Rounds[1]->m_dwSavedCRC);
    // The level CRC is asked for once per load of the list, not once per round.
    EXPECT_EQ(1, companions.m_nLevelCRCs);
    EXPECT_EQ((std::vector<int>{0, 1}), companions.m_ClipRounds);
    EXPECT_TRUE(companions.m_bWasCurrent);
    // Rounds are made current only while their clips load; afterwards the scene has no current
    // round.
    EXPECT_EQ(nullptr, scene->m_pCurrentRound);
}

TEST_F(RoundLevelTest, LevelWithoutRoundsOrPowdersGetsOneEmptyRound)
{
    // The first pass writes no file at all, and the second writes one holding a target but no
    // powders. Both must end alike, and the second also shows that the earlier empty round is
    // replaced and not added to.
    for (const std::string& first : {std::string(), RoundText("<RoundTargets><Slide/></RoundTargets>\n")})
    {
        if (!first.empty())
            WriteRound(1, first);
        const TLevelRoundsResult result = LoadLevelRounds(kLevel, 1);
        EXPECT_EQ(0, result.m_nLoaded);
        EXPECT_TRUE(result.m_Damaged.empty());
        ASSERT_EQ(1, scene->m_Rounds.GetSize());
        EXPECT_TRUE(scene->m_Rounds[0]->m_Powders.IsEmpty());
        // The target in the second pass's file is not carried over: the single round is a new
        // empty one, not the refused file's content.
        EXPECT_TRUE(scene->m_Rounds[0]->m_Targets.IsEmpty());
    }
}

TEST_F(RoundLevelTest, ARoundWithoutPowdersEndsTheRoundsAndSaysWhy)
{
    RestartDebugLogFile();
    WriteRound(1, SoundRound(1));
    WriteRound(2, RoundText("<RoundTargets><Slide/></RoundTargets>\n"));
    WriteRound(3, SoundRound(3));
    const TLevelRoundsResult result = LoadLevelRounds(kLevel, 1);
    EXPECT_EQ(1, result.m_nLoaded);
    EXPECT_TRUE(result.m_Damaged.empty()) << "it ends the rounds as a missing file does";
    EXPECT_EQ(1, scene->m_Rounds.GetSize());
    EXPECT_EQ("Level/Round2.XML", result.m_EndedBy.m_File);
    EXPECT_NE(std::string::npos, result.m_EndedBy.m_Reason.find("no powders")) << result.m_EndedBy.m_Reason;
    RestartDebugLogFile();
    // The log line is a fixed prefix followed by the description returned in m_EndedBy, so the log
    // and the result have to word the reason alike.
    EXPECT_NE(std::string::npos,
              FileText("debug.txt").find("round file refused: " + result.m_EndedBy.Describe() + "\n"));
}

// Counts the enforcers of kind 9 and checks that each belongs to the round. When pPos is given it
// receives the position of the last match and is left untouched if there is none.
int CountGuidingEnforcers(const CGameRound& round, D3DXVECTOR2* pPos = nullptr)
{
    int n = 0;
    for (const CTutorialElement* pElement : round.m_TutorialElements)
    {
        // The element kind is tested first because the cast is valid only for an enforcer; the
        // short circuit keeps m_nEnforceKind from being read on other elements.
        if (pElement->m_nKind != kTutorialEnforcer ||
            static_cast<const CTutorialEnforcer*>(pElement)->m_nEnforceKind != 9)
            continue;
        ++n;
        if (pPos)
            *pPos = pElement->m_vPos;
        EXPECT_EQ(&round, pElement->m_pRound);
    }
    return n;
}

TEST_F(RoundLevelTest, MasterShotsGuideEveryRoundWithOneEnforcerAtTheCentre)
{
    // These edges put the centre at ((100 + 300) / 2, (50 + 250) / 2) = (200, 150), away from the
    // origin so that an unset position cannot pass for it.
    scene->m_fLeft = 100.0f;
    scene->m_fRight = 300.0f;
    scene->m_fBottom = 50.0f;
    scene->m_fTop = 250.0f;
    WriteRound(1, SoundRound(1));
    // The three files cover the three cases: no enforcer, a guiding one of the file's own at x
    // 250, and an enforcer of kind 3, which must not be taken for a guiding one.
    WriteRound(
        2,
        RoundText(
            "<TutorialElement Enforcer=\"1\" EnforceType=\"9\" PosX=\"250\"/>\n<Powder><Ball/></Powder>\n"));
    WriteRound(3,
               RoundText("<TutorialElement Enforcer=\"1\" EnforceType=\"3\"/>\n<Powder><Ball/></Powder>\n"));

    // The same files are loaded under another game mode first, to show that the enforcer comes
    // from the mode and not from the files.
    scene->m_nGameMode = 30;
    LoadLevelRounds(kLevel, 1);
    ASSERT_EQ(3, scene->m_Rounds.GetSize());
    EXPECT_EQ(0, CountGuidingEnforcers(*scene->m_Rounds[0])) << "only in Master Shots";

    scene->m_nGameMode = 20;
    LoadLevelRounds(kLevel, 1);
    ASSERT_EQ(3, scene->m_Rounds.GetSize());
    D3DXVECTOR2 vPos;
    EXPECT_EQ(1, CountGuidingEnforcers(*scene->m_Rounds[0], &vPos));
    EXPECT_EQ(D3DXVECTOR2(200.0f, 150.0f), vPos);
    EXPECT_EQ(1, CountGuidingEnforcers(*scene->m_Rounds[1], &vPos)) << "the file's own one is kept";
    // An x of 250 and not 200 shows that the enforcer from the file was neither moved nor
    // replaced.
    EXPECT_EQ(250.0f, vPos.x);
    EXPECT_EQ(1, CountGuidingEnforcers(*scene->m_Rounds[2]));
    // The file's kind 3 enforcer stays and the guiding one is added beside it.
    EXPECT_EQ(2, scene->m_Rounds[2]->m_TutorialElements.GetSize());

    // A reload with 0 works on the scene's current round, so one has to be chosen first.
    scene->m_pCurrentRound = scene->m_Rounds[0];
    LoadLevelRounds(kLevel, 0);
    EXPECT_EQ(1, CountGuidingEnforcers(*scene->m_pCurrentRound)) << "a reloaded round gets it again";
    // The added enforcer must not make the round look changed, or saving it would ask a needless
    // question.
    EXPECT_EQ(scene->m_pCurrentRound->m_dwCurrentCRC, scene->m_pCurrentRound->m_dwSavedCRC);
}

TEST_F(RoundLevelTest, DamagedRoundIsReportedAndLaterRoundsKeepTheirNumbers)
{
    WriteRound(1, SoundRound(1));
    WriteRound(2, RoundText("<Powder ColorID=\"9\"><Ball/></Powder>\n"));
    WriteRound(3, SoundRound(3));
    const TLevelRoundsResult result = LoadLevelRounds(kLevel, 1);
    // Only sound files are counted, so the result is 2 while the list holds 3 rounds.
    EXPECT_EQ(2, result.m_nLoaded);
    ASSERT_EQ(1u, result.m_Damaged.size());
    EXPECT_EQ("Level/Round2.XML", result.m_Damaged[0].m_File);
    // The line is counted from the start of the whole file, including what RoundText puts ahead of
    // the powder.
    EXPECT_EQ(3, result.m_Damaged[0].m_nLine);
    ASSERT_EQ(3, scene->m_Rounds.GetSize());
    EXPECT_TRUE(scene->m_Rounds[1]->m_Powders.IsEmpty());
    EXPECT_EQ(1, scene->m_Rounds[1]->m_bStandsInForDamagedFile);
    EXPECT_EQ(2, scene->m_Rounds[2]->m_nRoundNumber);
    EXPECT_EQ(3.0f, scene->m_Rounds[2]->m_Powders[0].m_Positions[0].x);

    // Saving the level leaves the damaged file for mending.
    const std::string damaged = FileText("Level/Round2.XML");
    SaveLevelRounds(kLevel, 1);
    EXPECT_EQ(damaged, FileText("Level/Round2.XML"));
}

TEST_F(RoundLevelTest, ReloadReplacesTheCurrentRoundOnlyWhenItsFileStillLoads)
{
    WriteRound(1, SoundRound(1));
    WriteRound(2, SoundRound(2));
    LoadLevelRounds(kLevel, 1);
    // Kept only to compare addresses: the same pointer after a failed reload proves that the round
    // was left in place.
    CGameRound* pOld = scene->m_Rounds[1];
    scene->m_pCurrentRound = pOld;

    // The powder is never closed, so this file cannot be read.
    WriteRound(2, RoundText("<Powder><Ball/>\n"));
    TLevelRoundsResult result = LoadLevelRounds(kLevel, 0);
    EXPECT_EQ(0, result.m_nLoaded);
    ASSERT_EQ(1u, result.m_Damaged.size());
    EXPECT_EQ(pOld, scene->m_Rounds[1]);
    EXPECT_EQ(pOld, scene->m_pCurrentRound);

    WriteRound(2, SoundRound(22));
    // The full load already recorded rounds 0 and 1. Clearing them lets the last check show that
    // the reload loads clips for the replaced round alone.
    companions.m_ClipRounds.clear();
    result = LoadLevelRounds(kLevel, 0);
    EXPECT_EQ(1, result.m_nLoaded);
    ASSERT_EQ(2, scene->m_Rounds.GetSize());
    // The list entry and the current round must change together; otherwise one of them would still
    // point at the replaced round.
    EXPECT_EQ(scene->m_Rounds[1], scene->m_pCurrentRound);
    EXPECT_EQ(1, scene->m_pCurrentRound->m_nRoundNumber);
    EXPECT_EQ(22.0f, scene->m_pCurrentRound->m_Powders[0].m_Positions[0].x);
    EXPECT_EQ(1.0f, scene->m_Rounds[0]->m_Powders[0].m_Positions[0].x);
    EXPECT_EQ((std::vector<int>{1}), companions.m_ClipRounds);
}

TEST_F(RoundLevelTest, TutorialLinksResolveOnlyInsideTheList)
{
    // With four elements the valid indexes are 0 to 3, so 3 tests the last one. The others are a
    // forward link, a negative index and an element with no index.
    WriteRound(1, RoundText("<TutorialElement BarrierIndex=\"2\"/>\n<TutorialElement BarrierIndex=\"3\"/>\n"
                            "<TutorialElement BarrierIndex=\"-5\"/>\n<TutorialElement/>\n" +
                            PowderText(1, 0)));
    CGameRound* pRound = nullptr;
    ASSERT_EQ(1, LoadRoundFile("Level/Round1.XML", &pRound));
    std::unique_ptr<CGameRound> round(pRound);
    const DynArray<CTutorialElement*>& elements = round->m_TutorialElements;
    ASSERT_EQ(4, elements.GetSize());
    EXPECT_EQ(elements[2], elements[0]->m_pLinked);
    // A resolved link has its index set back to -1, while the unusable -5 stays as read, with a
    // null link.
    EXPECT_EQ(-1, elements[0]->m_nLinkIndex);
    EXPECT_EQ(elements[3], elements[1]->m_pLinked);
    EXPECT_EQ(nullptr, elements[2]->m_pLinked);
    EXPECT_EQ(-5, elements[2]->m_nLinkIndex);
    EXPECT_EQ(nullptr, elements[3]->m_pLinked);
}

TEST_F(RoundLevelTest, ChangedRoundAsksBeforeSavingAndNoWritesNothing)
{
    WriteRound(1, SoundRound(1));
    CGameRound* pRound = nullptr;
    ASSERT_EQ(1, LoadRoundFile("Level/Round1.XML", &pRound));
    std::unique_ptr<CGameRound> round(pRound);
    const std::string original = FileText("Level/Round1.XML");

    CRecordingQuestion no(false);
    SetRoundSaveQuestion(&no);
    // Ball positions feed the CRC, so this move alone makes the round count as changed.
    round->m_Powders[0].m_Positions[0].x = 99.0f;
    const std::uint32_t dwSaved = round->m_dwSavedCRC;
    EXPECT_EQ(0, SaveRoundFile("Level/Round1.XML", round.get()));
    EXPECT_EQ((std::vector<std::string>{"Round CRC Has changed"}), no.m_Asked);
    EXPECT_EQ(kRoundCRCChangedText, no.m_Text);
    EXPECT_EQ(original, FileText("Level/Round1.XML"));
    // A refused save leaves the saved CRC alone, so the round still counts as changed and the next
    // save asks again.
    EXPECT_EQ(dwSaved, round->m_dwSavedCRC);

    // A new recorder starts with an empty list, so its count covers only the saves that follow.
    CRecordingQuestion yes(true);
    SetRoundSaveQuestion(&yes);
    EXPECT_EQ(1, SaveRoundFile("Level/Round1.XML", round.get()));
    EXPECT_EQ(1u, yes.m_Asked.size());
    EXPECT_EQ(round->m_dwCurrentCRC, round->m_dwSavedCRC);
    // Positions are written with six decimals, so 99 is looked for as 99.000000.
    EXPECT_NE(std::string::npos, FileText("Level/Round1.XML").find("PosX=\"99.000000\""));
    // Unchanged since the save: no question.
    EXPECT_EQ(1, SaveRoundFile("Level/Round1.XML", round.get()));
    EXPECT_EQ(1u, yes.m_Asked.size());
}

TEST_F(RoundLevelTest, HeadlessSaveTakesTheDefaultYes)
{
    CGameRound round;
    round.m_Powders.AddNew()->m_nBallCount = 0;
    // Checks first that the round counts as changed. Were the CRCs equal, the save would need no
    // answer and the default yes would go untested.
    ASSERT_NE(round.CalculateCRC(), round.m_dwSavedCRC);
    EXPECT_EQ(1, SaveRoundFile("Level/Round1.XML", &round));
    EXPECT_EQ(round.m_dwCurrentCRC, round.m_dwSavedCRC);
    EXPECT_FALSE(FileText("Level/Round1.XML").empty());
}

TEST_F(RoundLevelTest, FailedWriteKeepsTheSavedCRC)
{
    CGameRound round;
    round.m_Powders.AddNew();
    // The folder does not exist, so the write fails after the default yes. The saved CRC must stay
    // at its initial 0, or a round that never reached the disk would count as saved.
    EXPECT_EQ(0, SaveRoundFile("NoSuchFolder/Round1.XML", &round));
    EXPECT_EQ(0u, round.m_dwSavedCRC);
    // Its tutorial elements are written with it.
    round.m_TutorialElements.Add(new CTutorialElement());
    EXPECT_EQ(1, SaveRoundFile("Level/Round1.XML", &round));
    EXPECT_NE(std::string::npos, FileText("Level/Round1.XML").find("<TutorialElement"));
}

// The bytes the round CRC feeds: each powder's positions once per ball, then the level's Scale and Speed.
std::uint32_t ExpectedCRC(const std::vector<std::vector<float>>& powders, float fScale, float fSpeed)
{
    std::vector<float> fed;
    for (const std::vector<float>& positions : powders)
    {
        // Two floats make one ball, so {3, 4, 5, 6, 7, 8} is three balls and its six floats are
        // fed three times, 18 in all. With the one-ball powder's 2 floats and the level's 2, the
        // test below feeds 22 floats.
        for (std::size_t n = 0; n < positions.size() / 2; ++n)
            fed.insert(fed.end(), positions.begin(), positions.end());
    }
    fed.push_back(fScale);
    fed.push_back(fSpeed);
    return ComputeCRC32(fed.data(), fed.size() * sizeof(float));
}

TEST_F(RoundFileTest, RoundCRCFeedsEachPowdersPositionsOncePerBall)
{
    CGameLevelData level;
    level.m_fScale = 1.5f;
    level.m_fSpeed = 0.75f;
    // The scene points at a local here, so the pointer is set back to null at the end of the test,
    // before the level goes out of scope.
    scene->m_pLevelData = &level;
    std::unique_ptr<CGameRound> round =
        Read(RoundText("<Powder><Ball PosX=\"1\" PosY=\"2\"/></Powder>\n<Powder><Ball PosX=\"3\" PosY=\"4\"/>"
                       "<Ball PosX=\"5\" PosY=\"6\"/><Ball PosX=\"7\" PosY=\"8\"/></Powder>\n"));
    ASSERT_FALSE(problem.IsSet());
    const std::uint32_t dwCRC = round->CalculateCRC();
    EXPECT_EQ(ExpectedCRC({{1, 2}, {3, 4, 5, 6, 7, 8}}, 1.5f, 0.75f), dwCRC);
    // CalculateCRC both returns the value and stores it in the round.
    EXPECT_EQ(dwCRC, round->m_dwCurrentCRC);

    // Radii, springs and targets do not take part; a shifted ball does.
    round->m_Powders[1].m_Radii[0] = 9.0f;
    // Adding a spring and a target changes the round's content but not its CRC, so such edits
    // alone do not count as a change to the positions.
    round->m_Powders[1].m_Springs.AddNew();
    round->m_Targets.AddNew();
    EXPECT_EQ(dwCRC, round->CalculateCRC());
    round->m_Powders[1].m_Positions[2].y += 0.5f;
    EXPECT_NE(dwCRC, round->CalculateCRC());
    scene->m_pLevelData = nullptr;
}

TEST_F(RoundFileTest, StatisticsCountBombsGroupsAndLiquid)
{
    std::unique_ptr<CGameRound> round = Read(RoundText(
        "<Powder JellyType=\"1\"><Ball Rad=\"2\"/><Ball Rad=\"3\"/></Powder>\n<Powder JellyType=\"6\"><Ball/>"
        "</Powder>\n<Powder JellyType=\"6\"><Ball/></Powder>\n<Powder JellyType=\"7\"><Ball "
        "Rad=\"5\"/></Powder>\n"
        "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>\n<Group JellyType=\"6\"><Powder Index=\"1\"/>"
        "<Powder Index=\"2\"/></Group>\n<Group JellyType=\"7\"><Powder Index=\"3\"/></Group>\n"));
    ASSERT_FALSE(problem.IsSet()) << problem.Describe();
    // A leftover count is planted to show that CountStats starts again from zero; adding to it
    // would give 42.
    round->m_nStatBombs = 40;
    round->CountStats();
    EXPECT_EQ(2, round->m_nStatBombs);
    EXPECT_EQ(1, round->m_nStatBombGroups);
    EXPECT_EQ(1, round->m_nStatDrobbleGroups);
    EXPECT_EQ(1, round->m_nStatCoinGroups);
    // The liquid is the sum of squared radii of the first powder, 2 * 2 + 3 * 3 = 13. The ball of
    // radius 5 in the JellyType 7 powder would add 25, and neither it nor the two JellyType 6
    // powders take part.
    EXPECT_EQ(13.0f, round->m_fStatLiquid);
}

} // namespace
} // namespace round_file_test
