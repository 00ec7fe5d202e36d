// The score boards: the ticker's queue, the resting texts, the stars against the event's targets and
// the board outlines.

#include "powder/Scoring/ScoreBoard.h"
#include "ScoringFixture.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTimer.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/BoardMessage.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/graphics/RecordingEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SourceDir.h"
#include <unistd.h>

namespace
{
// The tests run a CScoreBoard over a headless scene and read back its queues, lit stars, recorded
// sounds, camera calls, board geometry and effect parameters. Each fixture builds on the one
// before: the base one lends the scene a level and a fixed frame time, the outline one adds a
// temporary working folder for XML files and the debug log, and the drawing one puts a recording
// effect on the ticker. A test sets the score, mode or frame count first, then calls Update,
// UpdateShows or RenderComboBar, because the board shows the new state only after such a call. The
// game timers are globals, so they are reset around each fixture test.
std::string Narrow(const char16_t* pszText)
{
    std::string text;
    // A null pointer gives an empty string. Each unit is cut to one byte, so the result is
    // faithful only for the plain ASCII texts compared here.
    for (; pszText && *pszText; ++pszText)
        text += static_cast<char>(*pszText);
    return text;
}

// The default life of FLT_MAX keeps a waiting message from expiring, so a test has to pass a life
// to see one dropped.
CBoardMessage Message(const char* pszText, std::uint32_t nPriority, float fDisplay = 1.0f,
                      float fLife = FLT_MAX)
{
    CBoardMessage message;
    message.SetTextA(pszText);
    message.m_nPriority = nPriority;
    message.m_fDisplayTime = fDisplay;
    message.m_fLife = fLife;
    return message;
}

// The scene holds a bare pointer to this fixture's level, and the board is made and destroyed by
// hand, so the order of the steps in SetUp and TearDown matters.
class ScoreBoardTest : public ScoringTest
{
protected:
    void SetUp() override
    {
        ScoringTest::SetUp();
        // The timers outlive a test, so a show left running by an earlier one would otherwise
        // still be active here.
        for (int i = 0; i < kGameTimerCount; ++i)
            gGameTimers[i].Reset();
        level.m_nTargetType = 1;
        scene->m_pLevelData = &level;
        // Sixty updates make one second, which turns the display times and lives of the messages
        // into update counts.
        scene->m_fFrameTime = 1.0f / 60.0f;
        board = std::make_unique<CScoreBoard>();
    }
    void TearDown() override
    {
        // The board goes first, while the scene, its level and the timers are all still in place.
        board.reset();
        // The level is a member of this class and is destroyed before the members of the base
        // fixture, so the scene must not keep its address.
        scene->m_pLevelData = nullptr;
        for (int i = 0; i < kGameTimerCount; ++i)
            gGameTimers[i].Reset();
        ScoringTest::TearDown();
    }
    // Gives the texts in queue order from the front, with the resting text included as the last
    // entry.
    std::vector<std::string> TickerTexts() const
    {
        std::vector<std::string> texts;
        for (const CBoardMessage* pMessage : board->GetQueue(kTickerQueue))
            texts.push_back(Narrow(pMessage->m_szText));
        return texts;
    }
    void SetTargets(int s1, int s2, int s3)
    {
        level.m_nScoreTarget[0] = s1;
        level.m_nScoreTarget[1] = s2;
        level.m_nScoreTarget[2] = s3;
    }
    // Counts every play since the recorder was last cleared, not just those of the latest update.
    // An unchanged count after a second update therefore proves that the sound was not repeated.
    int CountSound(int nSound) const
    {
        const std::vector<int> ids = sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }

    CGameLevelData level;
    std::unique_ptr<CScoreBoard> board;
};

// "b" overtakes the waiting "a", while "c" with the same priority 1 lines up behind "a". The
// resting text stays last and still reads "Score Board" because no update has run yet.
TEST_F(ScoreBoardTest, HigherPrioritiesGoFirstAndEqualOnesKeepTheirOrder)
{
    board->AddMessage(Message("a", 1), kTickerQueue);
    board->AddMessage(Message("b", 3), kTickerQueue);
    board->AddMessage(Message("c", 1), kTickerQueue);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c", "Score Board"}), TickerTexts());
}

// "long" goes first and stays up for 1 s, or 60 updates. "stale" has only 0.5 s, or 30 updates, to
// live, so it expires in the queue before its turn.
TEST_F(ScoreBoardTest, AMessageWhoseLifeRunsOutWhileItWaitsIsNeverShown)
{
    board->AddMessage(Message("long", 2, 1.0f), kTickerQueue);
    board->AddMessage(Message("stale", 1, 1.0f, 0.5f), kTickerQueue);
    std::vector<std::string> shown;
    // 240 updates are 4 s, enough for the long message to finish and for the resting text to
    // return.
    for (int i = 0; i < 240; ++i)
    {
        board->Update();
        // There may be no current message during an update, so such updates are left out of the
        // record.
        if (const CBoardMessage* pCurrent = board->GetCurrentMessage(kTickerQueue))
            shown.push_back(Narrow(pCurrent->m_szText));
    }
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "long"));
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), "stale"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("0 Views", shown.back()) << "the resting text comes back";
}

TEST_F(ScoreBoardTest, TheRestingTextReadsTheScoreOrTheClock)
{
    scene->m_nScore = 1234567;
    board->Update();
    EXPECT_EQ("1,234,567 Views", Narrow(board->GetShownMessage(kTickerQueue)->m_szText));

    // The qualification clock counts down from 30 s after the targets show.
    scene->m_nGameMode = GAME_MODE_PRO_QUALIFICATION;
    scene->m_fTargetShowTime = 0.0f;
    // The clock reads 30 - (12.5 - 0) = 17.5 s, written as seconds and hundredths: "17:50".
    scene->m_fSceneTime = 12.5f;
    board->Update();
    EXPECT_EQ("17:50", Narrow(board->GetShownMessage(kTickerQueue)->m_szText));
}

TEST_F(ScoreBoardTest, MessagesOfSixtyFourCharactersOrMoreAreCut)
{
    const std::string longText(100, 'x');
    CBoardMessage message;
    message.SetTextA(longText.c_str());
    // One of the kBoardMessageChars places is kept for the terminator, so the 100 characters are
    // cut to one fewer than that.
    EXPECT_EQ(std::string(kBoardMessageChars - 1, 'x'), Narrow(message.m_szText));
    // The message still holds the long text here, so this shows that a null text empties it
    // instead of leaving the old one.
    message.SetTextA(nullptr);
    EXPECT_EQ("", Narrow(message.m_szText));
}

// Each target owns a third of the bar, filled by the share of the way from the previous target to
// this one. A star counts as earned when the score equals its target.
TEST(StarProgressTest, StarsAndBarFollowTheTargets)
{
    struct Case
    {
        unsigned a, s1, s2, s3;
        int e1, e2, e3;
        float fBar;
    };
    // Score 2000 against 1000/3000/6000 fills the first third and half of the second: 1/3 + 1/6 =
    // 0.5. Past the last target the bar keeps growing at the last third's rate: 9000 gives 2/3 +
    // (6000 / 3000) / 3 = 4/3. A zero first target is a free star only when the second target is
    // above zero.
    const Case cases[] = {
        {0, 1000, 3000, 6000, 0, 0, 0, 0.0f},
        {500, 1000, 3000, 6000, 0, 0, 0, 1.0f / 6.0f},
        {2000, 1000, 3000, 6000, 1, 0, 0, 0.5f},
        {6000, 1000, 3000, 6000, 1, 1, 1, 1.0f},
        {9000, 1000, 3000, 6000, 1, 1, 1, 4.0f / 3.0f},
        // A star given for free: the first third is full from the start.
        {0, 0, 500, 900, 1, 0, 0, 1.0f / 3.0f},
        {0, 0, 0, 900, 0, 0, 0, 0.0f},
        // Equal neighbouring targets: the third without width counts full once reached.
        {3000, 1000, 3000, 3000, 1, 1, 1, 1.0f},
        {2999, 3000, 3000, 6000, 0, 0, 0, 2999.0f / 9000.0f},
        {3000, 3000, 3000, 6000, 1, 1, 0, 2.0f / 3.0f},
    };
    for (const Case& c : cases)
    {
        const TStarProgress p = EvaluateStarProgress(c.a, c.s1, c.s2, c.s3);
        SCOPED_TRACE(std::to_string(c.a) + " of " + std::to_string(c.s1) + "/" + std::to_string(c.s2) + "/" +
                     std::to_string(c.s3));
        EXPECT_EQ(c.e1, p.abEarned[0]);
        EXPECT_EQ(c.e2, p.abEarned[1]);
        EXPECT_EQ(c.e3, p.abEarned[2]);
        EXPECT_NEAR(c.fBar, p.fBar, 1e-5f);
        // Between equal targets the share would be a division by zero, so the bar is also checked
        // to be a number.
        EXPECT_FALSE(std::isnan(p.fBar));
    }
}

TEST_F(ScoreBoardTest, StarsLightWithTheirSoundsAndGoOutWhenTheScoreFallsBack)
{
    SetTargets(1000, 3000, 6000);
    Tracker();
    // 2000 lies halfway between the first and second targets, so one star is lit and the bar
    // stands at 1/3 + 1/6 = 0.5.
    scene->m_nScore = 2000;
    board->Update();
    EXPECT_EQ(1, board->IsStarLit(0));
    EXPECT_EQ(0, board->IsStarLit(1));
    EXPECT_NEAR(0.5f, board->m_fBarValue, 1e-5f);
    EXPECT_EQ(1, CountSound(60));

    // The score passes two targets between updates. Both stars must light in the one update, each
    // with its own sound: 61 for the second and 62 for the third.
    scene->m_nScore = 6000;
    board->Update();
    EXPECT_EQ(1, board->IsStarLit(2));
    EXPECT_EQ(1, CountSound(61));
    EXPECT_EQ(1, CountSound(62));
    EXPECT_TRUE(gGameTimers[kTimerComboBar].m_bActive) << "the third star starts the awesome show";

    // A checkpoint restore takes the score back below the second target.
    scene->m_nScore = 2500;
    board->Update();
    EXPECT_EQ(1, board->IsStarLit(0));
    EXPECT_EQ(0, board->IsStarLit(1));
    EXPECT_EQ(0, board->IsStarLit(2));
    // The sounds are not cleared within the test, so this count covers all three updates.
    EXPECT_EQ(1, CountSound(60)) << "a star still lit is not celebrated again";
}

// A target of 0 is met at a score of 0, so the star is lit by the first update without being
// celebrated.
TEST_F(ScoreBoardTest, AFreeFirstStarLightsSilently)
{
    SetTargets(0, 500, 900);
    Tracker();
    board->Update();
    EXPECT_EQ(1, board->IsStarLit(0));
    EXPECT_EQ(0, CountSound(60));
    // The queue holds nothing but the resting text, which the update has changed from "Score
    // Board" to the score.
    EXPECT_EQ((std::vector<std::string>{"0 Views"}), TickerTexts()) << "no star message";
}

TEST_F(ScoreBoardTest, AnUnknownTargetTypeCountsTheScore)
{
    level.m_nTargetType = 77;
    SetTargets(100, 200, 300);
    Tracker();
    // 250 lies between the second target, 200, and the third, 300, so exactly two stars show that
    // the score itself is being compared.
    scene->m_nScore = 250;
    board->Update();
    EXPECT_EQ(1, board->IsStarLit(1));
    EXPECT_EQ(0, board->IsStarLit(2));
}

TEST_F(ScoreBoardTest, TheComboDigitsReadTheMultiplierOnlyInTheComboMode)
{
    struct Case
    {
        int nGameMode;
        int nCount;
        const char* pszDigits;
    };
    // A count of 3 gets the "x" in front, while 12 fills both places with its digits. The
    // freestyle case comes last, so the "12" of the case before has to be cleared.
    const Case cases[] = {
        {GAME_MODE_COMBO_RUSH, 3, "x3"}, {GAME_MODE_COMBO_RUSH, 12, "12"}, {GAME_MODE_FREESTYLE, 12, ""}};
    for (const Case& c : cases)
    {
        scene->m_nGameMode = c.nGameMode;
        CScoreCombo& tracker = Tracker();
        // The tracker's flags are on in every case, so only the game mode can account for the
        // empty text in freestyle.
        tracker.m_bComboRush = 1;
        tracker.m_bComboActive = 1;
        tracker.m_nComboCount = c.nCount;
        board->RenderComboBar(1.0f);
        ASSERT_NE(nullptr, board->m_pComboDigits);
        EXPECT_STREQ(c.pszDigits, board->m_pComboDigits->GetText().c_str()) << c.nCount;
    }
}

TEST_F(ScoreBoardTest, TheBarBlinksThroughTheFirstStepsOfTheAwesomeShow)
{
    manager->m_fSceneBrightness = 1.0f;
    // The frame count is set before the timer starts, so frame 100 is the zero point of the
    // blinking.
    manager->m_nFrameCount = 100;
    gGameTimers[kTimerComboBar].Start(3.0f, 1);
    std::vector<int> visible;
    // The 120 frames are 2 s, which covers the 1.65 s of blinking and stays within the show's 3 s.
    for (int nFrame = 0; nFrame < 120; nFrame += 5)
    {
        manager->m_nFrameCount = 100 + nFrame;
        board->RenderComboBar(1.0f);
        visible.push_back(board->m_fLastBarAlpha > 0.0f ? 1 : 0);
    }
    // Sampled every 5 frames: steps of 0.15 s (9 frames) on, off, on, ... for 11 steps (1.65 s), then on
    // for good.
    const std::vector<int> expected = {1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1,
                                       1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1};
    // The step is the elapsed frames divided by 9, and even steps are visible. Sample 9 at frame
    // 45 falls in step 5 and is dark; sample 18 at frame 90 falls in step 10, the last one, after
    // which the bar stays on.
    EXPECT_EQ(expected, visible);
}

// The bar's first tenth of a second ticks up in pitch while the camera orbits a sprite, and each tick
// swings the orbit a quarter further round the sprite; outside the orbit the bar is silent.
TEST_F(ScoreBoardTest, TheBarsTicksSwingTheOrbitingCamera)
{
    // The sprite focus mode must give matching ticks and swings, and the default mode must give
    // neither.
    for (int nMode : {kCameraModeSpriteFocus, kCameraModeDefault})
    {
        SCOPED_TRACE(nMode);
        auto* pCamera = new CRecordingCamera();
        // The scene's camera is replaced by the recorder. In the second pass this deletes the
        // recorder of the first, so its calls have to be read before the loop comes round.
        delete scene->m_pCamera;
        scene->m_pCamera = pCamera;
        pCamera->m_nMode = nMode;
        // Without this, the second pass would find the first pass's ticks and expect swings from a
        // camera that is not orbiting.
        sounds.Clear();
        manager->m_nFrameCount = 100;
        CGameTimer& bar = gGameTimers[kTimerScoreBoard];
        bar.Start(1.0f, 1);
        // One frame in, with the ticks of the whole frame not yet counted as passed (the timer's marks
        // are whole frames, so its own counting lets the first ticks of a frame through only at exact
        // frame boundaries).
        manager->m_nFrameCount = 101;
        bar.m_nElapsedFrames = -1;
        board->UpdateShows();
        std::vector<std::string> aims;
        for (const std::string& call : pCamera->m_Calls)
        {
            if (call.rfind("aim sprite", 0) == 0)
                aims.push_back(call);
        }
        // Tick i plays at pitch 1 + 0.2 i and swings the orbit by i x 0.25.
        std::vector<std::string> expected;
        // The expected swings are worked out from the sounds actually played, so the number of
        // ticks is not fixed here. A pitch of 1.4 is tick 2 and calls for "aim sprite 0.5"; the
        // rounding removes the float error in the pitch.
        for (const CRecordingSoundPlayer::TVoice& voice : sounds.Played())
        {
            if (voice.nSoundId != 94)
                continue;
            std::ostringstream text;
            text << "aim sprite " << std::round((voice.fPitch - 1.0f) / 0.2f) * 0.25f;
            expected.push_back(text.str());
        }
        EXPECT_EQ(expected, aims);
        // Two empty lists would also compare equal, so this makes sure that the orbiting camera
        // was swung at least once.
        EXPECT_EQ(nMode == kCameraModeSpriteFocus, !aims.empty());
    }
}

TEST_F(ScoreBoardTest, WithoutTheBoxPictureTheBoardsArePlainOverlays)
{
    // No update or drawing has run, so the flag is the one the board has from its construction.
    EXPECT_EQ(1, board->m_bPlainOverlay);
}

// The log is looked for in the test's own folder, so that folder has to be the working directory
// whenever the log is restarted.
class ScoreBoardOutlineTest : public ScoreBoardTest
{
protected:
    void SetUp() override
    {
        ScoreBoardTest::SetUp();
        // The process number keeps test programs running side by side out of each other's folders.
        folder = std::filesystem::temp_directory_path() / ("re_board_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The working directory changes before the log is restarted, which puts the new debug.txt
        // where LogText reads it.
        inFolder = std::make_unique<testkit::ScopedWorkingDir>(folder);
        RestartDebugLogFile();
    }
    void TearDown() override
    {
        // The log is restarted and the old working directory restored before the folder is
        // removed, so the process never stands in a deleted directory.
        RestartDebugLogFile();
        inFolder.reset();
        std::filesystem::remove_all(folder);
        ScoreBoardTest::TearDown();
    }
    std::string LogText() const { return testkit::ReadWholeFile(folder / "debug.txt"); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path) << text;
        return path.string();
    }
    // The outline file of a board: pixel points of the level picture.
    static std::string Outline(const std::vector<std::pair<int, int>>& points)
    {
        // The points become one flat run of numbers: (100, 100) and (300, 100) give a count of 2
        // and the data "100 100 300 100 ".
        std::string data;
        for (const auto& [x, y] : points)
            data += std::to_string(x) + " " + std::to_string(y) + " ";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Outline><count>" +
               std::to_string(points.size()) + "</count><data>" + data + "</data></Outline>\n";
    }
    // A pixel of the 1920 x 1080 picture on the play area the scene spans (no main layer).
    static D3DXVECTOR2 Level(float x, float y)
    {
        // The last pixel, not the picture's size, maps onto the far edge: x 0..1919 becomes
        // 0..1920. The y axis turns over, so row 0 is at 1080 and row 1079 at 0.
        return D3DXVECTOR2((x / 1919.0f - 0.5f) * 1920.0f + 960.0f, 540.0f - (y / 1079.0f - 0.5f) * 1080.0f);
    }
    std::filesystem::path folder;
    std::unique_ptr<testkit::ScopedWorkingDir> inFolder;
};

TEST_F(ScoreBoardOutlineTest, AMissingOrDamagedOutlineLeavesAnEmptyBoard)
{
    const std::string good = Write("good.XML", Outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}));
    // The text promises four points but stops in the middle of the second and closes none of its
    // elements.
    const std::string damaged = Write("damaged.XML", "<Outline><count>4</count><data>100 100 3");
    for (const std::string& path : {(folder / "nothing.XML").string(), damaged})
    {
        // A good outline is loaded first, so the zeros below prove that a failed load clears the
        // old geometry and does not just leave a new board empty.
        board->LoadBoardOutline(good.c_str(), kBoardStars);
        ASSERT_GT(board->GetBoard(kBoardStars).fHalfWidth, 0.0f);
        board->LoadBoardOutline(path.c_str(), kBoardStars);
        EXPECT_EQ(0.0f, board->GetBoard(kBoardStars).fHalfWidth) << path;
        EXPECT_EQ(0.0f, board->GetBoard(kBoardStars).fHalfHeight) << path;
        EXPECT_EQ(0.0f, board->GetBoard(kBoardStars).vCentre.x) << path;
        const std::string log = LogText();
        EXPECT_NE(std::string::npos, log.find("no outline for board 1 from \"" + path + "\"")) << log;
        // Starting the log afresh means that the next path is checked against its own message
        // only.
        RestartDebugLogFile();
    }
    board->LoadBoardOutline(good.c_str(), kBoardCount); // out of range: ignored
    // Nothing is checked after these two calls; the test only needs them to return.
    board->LoadBoardOutline(good.c_str(), -1);
}

TEST_F(ScoreBoardOutlineTest, OutlinePixelsMapOntoThePlayAreaAndTheTotalBoardIsWidened)
{
    const std::string rectangle =
        Write("rect.XML", Outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}}));
    const D3DXVECTOR2 a = Level(100.0f, 100.0f);
    const D3DXVECTOR2 b = Level(300.0f, 200.0f);
    board->LoadBoardOutline(rectangle.c_str(), kBoardStars);
    // This reference is read again after the total board has been loaded, so loading one board
    // must leave the geometry of another alone.
    const TBoardGeometry& stars = board->GetBoard(kBoardStars);
    EXPECT_NEAR((a.x + b.x) * 0.5f, stars.vCentre.x, 1e-3f);
    EXPECT_NEAR((a.y + b.y) * 0.5f, stars.vCentre.y, 1e-3f);
    // The expected value is the length of a whole side, 200 pixels or about 200.1 units, and not
    // half of it.
    EXPECT_NEAR(b.x - a.x, stars.fHalfWidth, 1e-3f) << "both long sides count";
    EXPECT_NEAR(a.y - b.y, stars.fHalfHeight, 1e-3f);
    EXPECT_NEAR(1.0f, stars.vAxisX.x, 1e-6f);
    EXPECT_NEAR(1.0f, stars.vAxisY.y, 1e-6f);

    board->LoadBoardOutline(rectangle.c_str(), kBoardTotalScore);
    const TBoardGeometry& total = board->GetBoard(kBoardTotalScore);
    // Board 0 has its centre lowered by 2 units. Its bounds are only pushed out by 20 and do not
    // follow that shift, as the top edge below shows.
    EXPECT_NEAR(stars.vCentre.y - 2.0f, total.vCentre.y, 1e-3f);
    EXPECT_NEAR(stars.vMin.x - 20.0f, total.vMin.x, 1e-3f);
    EXPECT_NEAR(stars.vMax.y + 20.0f, total.vMax.y, 1e-3f);
    // The total board also sets the position and width of the score board object as a whole.
    EXPECT_NEAR(total.vCentre.x, board->m_vPosition.x, 1e-3f);
    EXPECT_NEAR(2.0f * total.fHalfWidth, board->m_fWidth, 1e-3f);

    // A board drawn as a flat stroke (the fewest points an outline file holds) is still placed.
    const std::string stroke = Write("stroke.XML", Outline({{100, 100}, {200, 100}, {300, 100}}));
    // All three points lie on one line, so the outline has no area to take a centre from; the
    // expected centre is the middle of the stroke.
    board->LoadBoardOutline(stroke.c_str(), kBoardStunts);
    EXPECT_NEAR((a.x + b.x) * 0.5f, board->GetBoard(kBoardStunts).vCentre.x, 1e-3f);
    EXPECT_GT(board->GetBoard(kBoardStunts).fHalfWidth, 0.0f);
}

TEST_F(ScoreBoardOutlineTest, TwoPointOutlinesAreMappedAndFewerGiveAnEmptyBoard)
{
    const std::string stroke = Write("two.XML", Outline({{100, 100}, {300, 100}}));
    board->LoadBoardOutline(stroke.c_str(), kBoardStunts);
    const TBoardGeometry& stunts = board->GetBoard(kBoardStunts);
    const D3DXVECTOR2 a = Level(100.0f, 100.0f);
    const D3DXVECTOR2 b = Level(300.0f, 100.0f);
    EXPECT_NEAR((a.x + b.x) * 0.5f, stunts.vCentre.x, 1e-3f);
    EXPECT_NEAR(a.y, stunts.vCentre.y, 1e-3f) << "level units (y up), not picture pixels";
    EXPECT_NEAR(b.x - a.x, stunts.fHalfWidth, 1e-3f) << "the stroke there and back";
    EXPECT_EQ(0.0f, stunts.fHalfHeight);
    EXPECT_NEAR(1.0f, stunts.vAxisX.x, 1e-6f);

    const std::string dot = Write("one.XML", Outline({{100, 100}}));
    // The dot is loaded over the stroke from above, so the zeros show that the earlier geometry is
    // gone.
    board->LoadBoardOutline(dot.c_str(), kBoardStunts);
    EXPECT_EQ(0.0f, board->GetBoard(kBoardStunts).fHalfWidth);
    EXPECT_EQ(0.0f, board->GetBoard(kBoardStunts).vCentre.x);
    EXPECT_NE(std::string::npos, LogText().find("no outline for board 2")) << LogText();
}

TEST_F(ScoreBoardOutlineTest, OutlinePixelsReachTheMainLayerAndTheTickerSitsOnTheTotalBoard)
{
    // A main layer half the picture's size, off the origin: the outlines follow its quad.
    scene->m_Layers.Add(new CGraphicsLayer());
    // The second layer is the one the outlines follow. Its centre (1000, 500) and half size (480,
    // 270) give the expected bounds 520..1480 and 230..770.
    scene->m_Layers.Add(
        new CGraphicsLayer(D3DXVECTOR3(1000.0f, 500.0f, 0.0f), D3DXVECTOR3(480.0f, 270.0f, 0.0f)));
    ASSERT_NE(nullptr, scene->GetMainLayer());
    const std::string whole = Write("whole.XML", Outline({{0, 0}, {1919, 0}, {1919, 1079}, {0, 1079}}));
    board->LoadBoardOutline(whole.c_str(), kBoardStars);
    const TBoardGeometry& stars = board->GetBoard(kBoardStars);
    EXPECT_NEAR(520.0f, stars.vMin.x, 1e-3f);
    EXPECT_NEAR(230.0f, stars.vMin.y, 1e-3f);
    EXPECT_NEAR(1480.0f, stars.vMax.x, 1e-3f);
    EXPECT_NEAR(770.0f, stars.vMax.y, 1e-3f);
    EXPECT_NEAR(1000.0f, stars.vCentre.x, 1e-3f);
    EXPECT_NEAR(500.0f, stars.vCentre.y, 1e-3f);

    // The top quarter of the picture's middle: y 0..270 pixels is 770..635 in level units.
    const std::string top = Write("top.XML", Outline({{480, 0}, {1439, 0}, {1439, 270}, {480, 270}}));
    board->LoadBoardOutline(top.c_str(), kBoardTotalScore);
    const TBoardGeometry& total = board->GetBoard(kBoardTotalScore);
    // 270 pixels are 270 x 540 / 1079 = 135.1 units on this layer, so the board spans 770 down to
    // 634.9. The middle is 702.4, and the 2 units taken off leave 700.4.
    const float fCentreY = (770.0f + (770.0f - 270.0f * 540.0f / 1079.0f)) * 0.5f - 2.0f;
    EXPECT_NEAR(1000.0f, total.vCentre.x, 0.3f);
    EXPECT_NEAR(fCentreY, total.vCentre.y, 1e-2f) << "board 0 sits 2 units lower";
    EXPECT_NEAR(770.0f + 20.0f, total.vMax.y, 1e-3f) << "and reaches 20 units further every way";
    // The ticker and the outgoing text share one place, size and clip rectangle, so they line up
    // when one scrolls out as the other comes in.
    for (const CTextObject* pText : {board->m_pTicker, board->m_pTextOut})
    {
        ASSERT_NE(nullptr, pText);
        EXPECT_NEAR(total.vCentre.x, pText->m_vPosition.x, 1e-3f);
        EXPECT_NEAR(total.vCentre.y, pText->m_vPosition.y, 1e-3f);
        EXPECT_EQ(-4.0f, pText->m_vPosition.z);
        EXPECT_NEAR(total.fHalfHeight * 0.0125f * 1.2f, pText->m_fScale, 1e-5f);
        // The clip rectangle is the widened board, with the 20 units of margin included.
        EXPECT_NEAR(total.vMin.x, pText->GetClipRect().minX, 1e-3f);
        EXPECT_NEAR(total.vMax.y, pText->GetClipRect().maxY, 1e-3f);
    }
}

TEST_F(ScoreBoardOutlineTest, TheSampleMapsOutlinesGiveThreeSeparateBoardsOnThePicture)
{
    for (const char* pszMap : {"Sample", "TestMap"})
    {
        SCOPED_TRACE(pszMap);
        const std::filesystem::path maps =
            std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Maps" / pszMap;
        // The index picks both the file name and the board, so the names have to stay in the order
        // total score, stars, stunts.
        for (int b = 0; b < 3; ++b)
        {
            const char* apszNames[] = {"BoardTotalScore0.XML", "BoardStars0.XML", "BoardStunts0.XML"};
            board->LoadBoardOutline((maps / apszNames[b]).string().c_str(), b);
            const TBoardGeometry& g = board->GetBoard(b);
            EXPECT_GT(g.fHalfWidth, g.fHalfHeight) << "a board is wider than high: " << b;
            EXPECT_GT(g.fHalfHeight, 0.0f) << b;
            // The limits are the 1920 x 1080 play area with 20 units of slack on each side, the
            // amount by which the total board is widened.
            EXPECT_GE(g.vMin.x, -20.0f) << b;
            EXPECT_LE(g.vMax.x, 1940.0f) << b;
            EXPECT_GE(g.vMin.y, -20.0f) << b;
            EXPECT_LE(g.vMax.y, 1100.0f) << b;
        }
        for (int b = 0; b < 3; ++b)
            for (int c = b + 1; c < 3; ++c)
            {
                const TBoardGeometry& p = board->GetBoard(b);
                const TBoardGeometry& q = board->GetBoard(c);
                // Two upright boxes are apart when one ends before the other begins on either
                // axis. Boxes that merely touch count as overlapping.
                const bool bApart =
                    p.vMax.x < q.vMin.x || q.vMax.x < p.vMin.x || p.vMax.y < q.vMin.y || q.vMax.y < p.vMin.y;
                EXPECT_TRUE(bApart) << "boards " << b << " and " << c << " overlap";
            }
        // The log is not restarted between the maps, so the second pass vouches for both.
        EXPECT_EQ(std::string::npos, LogText().find("no outline")) << LogText();
    }
}

// The boards' effect as the drawing uses it: its parameters and techniques, by name.
class ScoreBoardDrawTest : public ScoreBoardTest
{
protected:
    void SetUp() override
    {
        ScoreBoardTest::SetUp();
        manager->m_fSceneBrightness = 1.0f;
        effect =
            new testkit::RecordingEffect({"MaskTexture", "MaskMin", "ScaleColor", "AlphaScale", "fBarValue"});
        ASSERT_NE(nullptr, board->m_pTicker);
        board->m_pTicker->SetEffect(effect);
    }
    void TearDown() override
    {
        // The ticker lets go of the effect before the fixture releases its own reference and
        // before the base fixture destroys the board.
        board->m_pTicker->SetEffect(nullptr);
        effect->Release();
        ScoreBoardTest::TearDown();
    }
    testkit::RecordingEffect* effect = nullptr;
};

TEST_F(ScoreBoardDrawTest, WithoutTheMaskTextureTheBoardsAreNotCut)
{
    ASSERT_EQ(nullptr, board->m_pMaskTexture) << "no device: nothing to load the mask with";
    // The board starts as a plain overlay here, and a plain overlay does not set MaskMin, so the
    // flag has to be cleared first.
    board->m_bPlainOverlay = 0;
    board->RenderComboBar(1.0f);
    EXPECT_EQ(std::vector<float>{0.0f}, effect->floats["MaskMin"]);

    board->m_pMaskTexture = new CTextureHandle(String("Boards_Alpha.DDS"), nullptr, CTextureHandle::kLoad2D);
    board->RenderComboBar(1.0f);
    // The recorder keeps the latest value under each name, not a history, so the earlier 0 does
    // not appear beside the 0.5.
    EXPECT_EQ(std::vector<float>{0.5f}, effect->floats["MaskMin"]);
    EXPECT_EQ(board->m_pMaskTexture, effect->textureHandles["MaskTexture"]);
    // The argument 0.5 selects the glow pass, which has to write 0 over the 0.5 left by the normal
    // pass although the mask is still loaded.
    board->RenderComboBar(0.5f);
    EXPECT_EQ(std::vector<float>{0.0f}, effect->floats["MaskMin"]) << "the glow pass is never cut";
}

TEST_F(ScoreBoardDrawTest, APlainOverlayDrawsWithoutTheBoxTechniques)
{
    struct Case
    {
        int bPlain;
        int bTransition;
        std::vector<std::string> techniques;
    };
    // The two kinds of overlay differ only while the ticker scrolls: the box version then draws
    // its text with HBlur, and the plain one leaves that technique out.
    const Case cases[] = {
        {1, 0, {"BonusBar", "Points", "DefaultTechnique"}},
        {1, 1, {"BonusBar", "Points"}},
        {0, 0, {"BonusBar", "Points", "DefaultTechnique"}},
        {0, 1, {"BonusBar", "Points", "HBlur"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "plain " << c.bPlain << ", scrolling " << c.bTransition);
        board->m_bPlainOverlay = c.bPlain;
        board->m_abTransition[kTickerQueue] = c.bTransition;
        board->m_afTransitionTimer[kTickerQueue] = 0.1f;
        // The techniques pile up in the order they are set, so the list is emptied to hold this
        // case's drawing alone.
        effect->techniques.clear();
        // Erasing the entry lets the count below tell whether this drawing set the parameter; a
        // value from an earlier case would look the same.
        effect->floats.erase("MaskMin");
        board->RenderComboBar(1.0f);
        EXPECT_EQ(c.techniques, effect->techniques);
        EXPECT_EQ(c.bPlain ? 0u : 1u, effect->floats.count("MaskMin"))
            << "plain overlays have no mask minimum";
        EXPECT_EQ(std::vector<float>{1.0f}, effect->floats["AlphaScale"]);
    }
}

} // namespace
