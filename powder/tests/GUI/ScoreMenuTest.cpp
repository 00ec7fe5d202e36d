// The score screen of state 16 on the null device: its timeline (stars, commit, unlock videos, when it
// becomes usable), its buttons, its slot texts and the move reveal.

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/ClipUserFolder.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/GUI/BaseScoreMenu.h"
#include "powder/GUI/ClipPlayerPool.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/GenericScoreMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/GUI/ScoreRecordingKey.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/tests/GUI/ScoreScreenFixture.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/ScriptedVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace gui_test
{
namespace
{

// One game step. The tests use it as their time tolerance because the clock is read after whole
// steps, so an event due between two steps is seen up to one step late.
constexpr float kFrame = kGameFrameStep;

// The score-screen clock's time now.
float ClockNow()
{
    return gGameTimers[kTimerScoreMenu4].GetElapsedTime();
}

// Owns the screen under test. A test opens it with OpenScreen and drives it one game step at a
// time with StepScreen, reading the screen's members between the steps.
class ScoreMenuTest : public ScoreScreenTest
{
protected:
    void TearDown() override
    {
        // The screen goes before the base tears down. As a member it would otherwise live until
        // the test object dies, after the theme is deleted and the profile has been taken from the
        // manager.
        m_pScreen.reset();
        ScoreScreenTest::TearDown();
    }

    CGenericScoreMenu& OpenScreen()
    {
        // A test may call this again. The new screen is built first, the assignment then destroys
        // the old one, and Open runs when just the new one is left.
        m_pScreen = std::make_unique<CGenericScoreMenu>();
        m_pScreen->Open();
        return *m_pScreen;
    }
    // The keys count for this one step; a later call without keys runs with none pressed.
    int StepScreen(const std::vector<int>& keys = {}) { return StepScoreScreen(*m_pScreen, keys); }

    std::unique_ptr<CGenericScoreMenu> m_pScreen;
};

// Without trophies won or unlocks: stars at 0.5, 0.65 and 0.8 s, the commit at 0.5 + 0.7 + 0.25 and
// the screen usable at 0.5 + 0.7 + 0.35; the run is recorded on the first step.
TEST_F(ScoreMenuTest, StarsCommitAndTheUsableScreenFollowTheStarTime)
{
    m_Profile.m_nStars = 3;
    OpenScreen();
    EXPECT_TRUE(m_pScreen->m_bHidden) << "the screen opens hidden";
    std::vector<float> merges;
    float fCommit = -1.0f;
    float fShown = -1.0f;
    // The bound of 150 steps ends the loop even if the screen never shows. fShown then keeps its
    // -1 and the last time check fails instead of the test hanging.
    for (int i = 0; i < 150 && fShown < 0.0f; ++i)
    {
        // Calls added after this mark were made by the coming step, so each gets the clock time of
        // the step that made it.
        const std::size_t nCallsBefore = m_Profile.m_Calls.size();
        StepScreen();
        for (std::size_t c = nCallsBefore; c < m_Profile.m_Calls.size(); ++c)
        {
            if (m_Profile.m_Calls[c] == "merge")
                merges.push_back(ClockNow());
            if (m_Profile.m_Calls[c] == "commit+save")
                fCommit = ClockNow();
        }
        if (!m_pScreen->m_bHidden)
            fShown = ClockNow();
    }
    ASSERT_FALSE(m_Profile.m_Calls.empty());
    // The run is recorded before any star is merged or anything is saved, so its entry must head
    // the list.
    EXPECT_EQ("finished", m_Profile.m_Calls.front());
    // Fatal, since the three checks below index the list.
    ASSERT_EQ(3u, merges.size());
    EXPECT_NEAR(0.5f, merges[0], kFrame);
    EXPECT_NEAR(0.65f, merges[1], kFrame);
    EXPECT_NEAR(0.8f, merges[2], kFrame);
    EXPECT_NEAR(1.45f, fCommit, kFrame);
    EXPECT_NEAR(1.55f, fShown, kFrame);
    EXPECT_EQ(1, m_Profile.m_Record.RunStar3);
    EXPECT_EQ(1, m_Sounds.CountOf(153)) << "three stars";
}

// The number of stars chooses both the sound and the slot textures: one star gives sound 151,
// where three give 153, and slot 0 turns gold while slot 1 stays gray.
TEST_F(ScoreMenuTest, OneStarRunShowsOneStarAndLightsOnlyTheFirstSlot)
{
    m_Profile.m_nStars = 1;
    OpenScreen();
    for (int i = 0; i < 60; ++i)
        StepScreen();
    EXPECT_EQ(1, std::count(m_Profile.m_Calls.begin(), m_Profile.m_Calls.end(), "merge"));
    EXPECT_EQ(1, m_Sounds.CountOf(151));
    ASSERT_EQ(kStatSlotCount, m_pScreen->m_StatSlots.GetSize());
    EXPECT_EQ(Menu().GetTexture(GUITEX_SMALL_GOLD_STAR), m_pScreen->m_StatSlots[0]->m_pTexture);
    EXPECT_EQ(Menu().GetTexture(GUITEX_SMALL_GRAY_STAR), m_pScreen->m_StatSlots[1]->m_pTexture);
}

// Two unlocks: the first plays at the first check, the second when the clock passes that check time
// plus the first video's duration plus 0.5 s, and only then is the screen shown.
TEST_F(ScoreMenuTest, TwoPendingUnlocksPlayOneAfterTheOther)
{
    // The manager takes plain pointers to these locals, so whatever uses them has to be gone
    // before the test body returns.
    CScriptedVideo player("player", 1.0f);
    CScriptedVideo first("first", 1.0f);
    CScriptedVideo second("second", 1.0f);
    Manager().m_pUnlockPlayer = &player;
    // The array index is the unlock's kind, the same number that opens each entry of m_Unlocks
    // below.
    Manager().m_apUnlockVideos[1] = &first;
    Manager().m_apUnlockVideos[3] = &second;
    // Kind 3 is listed before kind 1 on purpose: the expected order, 1 and then 3, cannot come
    // from the order of the list.
    m_Profile.m_Unlocks = {{3, -1, -1}, {1, -1, -1}};
    OpenScreen();
    // Start times by kind, taken from the step in which the kind's sound count goes up.
    std::map<int, float> played;
    float fShown = -1.0f;
    for (int i = 0; i < 400 && fShown < 0.0f; ++i)
    {
        const int nBefore175 = m_Sounds.CountOf(175);
        const int nBefore176 = m_Sounds.CountOf(176);
        StepScreen();
        if (m_Sounds.CountOf(176) > nBefore176)
            played[1] = ClockNow();
        if (m_Sounds.CountOf(175) > nBefore175)
            played[3] = ClockNow();
        if (!m_pScreen->m_bHidden)
            fShown = ClockNow();
    }
    ASSERT_EQ(2u, played.size()) << "kind 1 (sound 176) and kind 3 (sound 175) both play";
    EXPECT_NEAR(1.55f, played[1], kFrame) << "the lower kind first";
    EXPECT_NEAR(1.55f + 1.0f + 0.5f, played[3], kFrame);
    // Two videos of 1 s, each followed by 0.5 s, put this at 1.55 + 3.0 = 4.55 s. The tolerance is
    // two steps because two waits lie before it and each can end a little late.
    EXPECT_NEAR(1.55f + 2.0f * 1.5f, fShown, 2.0f * kFrame);
    EXPECT_TRUE(m_Profile.m_Unlocks.empty());
    // Destroyed here and not in TearDown, which runs when the scripted videos above no longer
    // exist.
    m_pScreen.reset();
}

// One button press: the keys and the selected item that go in, then the state expected next and
// whether the score screen must be in the history to come back to.
struct TButtonCase
{
    const char* pszName;
    std::vector<int> keys;
    int nSelection;
    int nNextState;
    bool bPushesScore;
};

TEST_F(ScoreMenuTest, ButtonsLeadOnAsTheirTableSays)
{
    const TButtonCase cases[] = {
        {"Escape held acts as Next", {VK_ESCAPE}, 1, GMS_EVENTS, true},
        {"Next", {VK_RETURN}, 1, GMS_EVENTS, true},
        {"Play Again", {VK_RETURN}, 0, GMS_LOADING, false},
    };
    for (const TButtonCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The rows share one menu, so what the row before left in it is undone first: its history,
        // its pending menu and its half-run transition.
        while (!Menu().IsHistoryEmpty())
            Menu().PopHistory();
        // A row stops while its transition is still running, so a menu waiting to take over is
        // freed here before the pointer is cleared.
        delete Menu().m_pPendingMenu;
        Menu().m_pPendingMenu = nullptr;
        Menu().m_bTransition = 0;
        Menu().m_eNextState = GMS_NONE;
        OpenScreen();
        for (int i = 0; i < 120 && m_pScreen->m_bHidden; ++i)
            StepScreen();
        ASSERT_FALSE(m_pScreen->m_bHidden);
        // The buttons are still faint when the screen stops being hidden; these steps give them
        // time to fade in.
        for (int i = 0; i < 30; ++i)
            StepScreen();
        ASSERT_EQ(2, m_pScreen->m_ItemLayers.GetSize());
        // The top byte of the colour is its alpha, so more than 200 of 255 counts as visible.
        EXPECT_GT(m_pScreen->m_ItemLayers[1]->GetColor() >> 24, 200u) << "the buttons have faded in";
        // Current and previous selection are set alike, so the step with the press does not begin
        // with a change of selection.
        m_pScreen->m_nSelection = c.nSelection;
        m_pScreen->m_nPrevSelection = c.nSelection;
        Menu().HideCursor();
        // The front root rests while the screen is up.
        Menu().m_pFrontRoot->StopVideo(0);
        StepScreen(c.keys);
        EXPECT_EQ(c.nNextState, Menu().GetNextState());
        EXPECT_EQ(c.bPushesScore, Menu().IsInHistory(GMS_SCORE) != 0);
        // The screen keeps its step while the transition runs: the button acts once.
        for (int i = 0; i < 3; ++i)
            StepScreen();
        // Counted while the history is emptied, because IsInHistory cannot tell one entry from
        // two. A button acting again in the three extra steps would give 2 here.
        int nPushed = 0;
        while (!Menu().IsHistoryEmpty())
            nPushed += Menu().PopHistory() == GMS_SCORE ? 1 : 0;
        EXPECT_EQ(c.bPushesScore ? 1 : 0, nPushed);
    }
}

// A target value with its event type and the exact text expected, trailing space included.
struct TTargetCase
{
    int nValue;
    int nType;
    const char* pszText;
};

TEST(StarTargetText, ReadsByTheEventTypesUnit)
{
    // Thousands are cut, not rounded: 1500 reads 1K and 999999 stays 999K instead of becoming 1M.
    // Millions keep a decimal, as in 2.5M. Types 20 and 30 share one unit, and type 10 has none,
    // which leaves the number and a space.
    const TTargetCase cases[] = {
        {1500, 50, "1K Views"}, {2500000, 50, "2.5M Views"}, {999999, 50, "999K Views"},
        {12, 20, "12 Stunts"},  {40, 30, "40 Stunts"},       {7, 40, "7 Coins"},
        {3, 10, "3 "},
    };
    for (const TTargetCase& c : cases)
        EXPECT_STREQ(c.pszText, FormatStarTarget(c.nValue, c.nType).c_str())
            << c.nValue << " of type " << c.nType;
}

// Equal targets: only "Complete Level" by the last slot; slots 0, 2 and 4 go off screen, 1, 3 and 5
// move in.
TEST_F(ScoreMenuTest, EqualTargetsPushTheOtherSlotsOffScreen)
{
    // The fixture's targets 1, 10 and 20 all differ; making the three equal is what brings about
    // the other layout.
    m_pEvent->m_nScoreTarget[0] = m_pEvent->m_nScoreTarget[1] = m_pEvent->m_nScoreTarget[2] = 5;
    OpenScreen();
    // The slot positions are read after a Render, and the screen is not stepped before it, so
    // opening and drawing must be enough to place the slots.
    BeginFrame();
    m_pScreen->Render(1.0f);
    EndFrame();
    ASSERT_EQ(kStatSlotCount, m_pScreen->m_StatSlots.GetSize());
    // Left of x = -1 counts as off screen.
    for (int i : {0, 2, 4})
        EXPECT_LT(m_pScreen->m_StatSlots[i]->m_vPosition.x, -1.0f) << "slot " << i;
    for (int i : {1, 3, 5})
        EXPECT_GT(m_pScreen->m_StatSlots[i]->m_vPosition.x, -1.0f) << "slot " << i;
}

TEST_F(ScoreMenuTest, TheFullRecordingIsNamedByTheEventInTheUserFolder)
{
    // The fixture holds a single event at 0, 0, 0. The path is built from the three numbers alone,
    // so it can be asked for an event that is not there.
    Manager().m_nCurrentTheme = 1;
    Manager().m_nCurrentStage = 2;
    Manager().m_nCurrentEvent = 3;
    const std::string path = FullRecordingPath(Manager()).c_str();
    EXPECT_NE(std::string::npos, path.rfind("FullRecordings/Rec_1_2_3.BIN")) << path;
    EXPECT_EQ(0, ReplayRecordedRun(Manager())) << "no scene, no recording: nothing replays";
}

// A scene of the event in the manager's hands for the length of a test.
class ScoreMenuSceneTest : public ScoreMenuTest
{
protected:
    // Ties a run to its level: the event carries it as its checksum and a recording as the key of
    // its identity event. Any other value, such as kLevelKey + 1, stands for another level.
    static constexpr std::uint32_t kLevelKey = 0x5EEDC0DEu;

    void SetUp() override
    {
        // The base comes first because it creates m_pEvent.
        ScoreMenuTest::SetUp();
        m_pEvent->m_dwLevelCRC32 = kLevelKey;
        m_pScene = std::make_unique<CGameScene>();
        // The manager merely borrows the scene; the fixture owns it and takes the pointer back in
        // TearDown.
        Manager().m_pScene = m_pScene.get();
    }
    void TearDown() override
    {
        // The order matters: the screen goes while the scene is still there, then the clip cued
        // for replay, and the manager lets go of the scene before it is destroyed. The base comes
        // last, as it deletes the event.
        m_pScreen.reset();
        delete Manager().m_pEventRecorder;
        Manager().m_pEventRecorder = nullptr;
        Manager().m_pScene = nullptr;
        m_pScene.reset();
        ScoreMenuTest::TearDown();
    }
    // An event with empty values, stamped with its step. The key means something for the identity
    // event and stays 0 for others.
    static CRecorderEvent Event(std::uint32_t dwType, std::uint32_t dwStep, std::uint32_t dwKey = 0)
    {
        CRecorderEvent event(dwType, 0u, 0u);
        event.SetWord(CRecorderEvent::kWordFrame, dwStep);
        event.SetWord(CRecorderEvent::kWordKey, dwKey);
        return event;
    }
    // The run the scene recorded: its identity, then aims and a launch.
    CEventRecorder& RecordRun(std::uint32_t dwKey)
    {
        // This overwrites the scene's pointer without freeing what it held, so a test that records
        // twice has to delete the earlier recorder first.
        m_pScene->m_pRecorder = new CEventRecorder(1, 0);
        CEventRecorder& recorder = *m_pScene->m_pRecorder;
        recorder.m_Events.Add(Event(CLIP_EVENT_IDENTITY, 0, dwKey));
        // The steps rise from event to event, 0, 10, 20, 30 and then 31 for the launch, as in a
        // run played in time. The aim (0.6, -0.8) has length 1: 0.36 + 0.64.
        for (std::uint32_t step : {10u, 20u, 30u})
        {
            CRecorderEvent aim(CLIP_EVENT_AIM, 0.6f, -0.8f);
            aim.SetWord(CRecorderEvent::kWordFrame, step);
            recorder.m_Events.Add(aim);
        }
        recorder.m_Events.Add(Event(CLIP_EVENT_LAUNCH, 31));
        return recorder;
    }

    // The game's link between clips and the event played, as the booted game has it.
    CGameClipLink m_Link;
    std::unique_ptr<CGameScene> m_pScene;
};

// The recorder's events reduced to their types in order. For RecordRun that is identity, three
// aims and launch; two runs compared this way are matched by type and order, not by steps or
// values.
std::vector<std::uint32_t> TypesOf(const CEventRecorder& recorder)
{
    std::vector<std::uint32_t> types;
    for (int i = 0; i < recorder.GetEventCount(); ++i)
        types.push_back(recorder.m_Events[i].GetType());
    return types;
}

// Read in binary so that no line ending is translated and the recording's bytes arrive unchanged.
// A file that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TReplayCase
{
    const char* pszName;
    // The run was recorded on this event's level.
    bool bThisLevel;
    // Something in the user folder already holds the recordings' folder name.
    bool bFolderBlocked;
    // What ReplayRecordedRun must return; 1 also means that a clip is cued in the manager.
    int nReplays;
    // Whether the recording must exist as a regular file afterwards. It can be false while the
    // replay still runs.
    bool bWritten;
};

// P keeps the run just played as the event's full recording and cues it: the file holds what the
// recorder holds, and reads back as the clip the replay plays. A recording of another level is
// refused; a recording that cannot be written still replays, and nothing in the user folder is lost.
TEST_F(ScoreMenuSceneTest, TheRecordingKeyKeepsTheRunInItsFileAndCuesItForTheReplay)
{
    const TReplayCase cases[] = {
        {"the run of this level", true, false, 1, true},
        {"a run of another level", false, false, 0, false},
        {"the folder's name is taken by a file", true, true, 1, false},
    };
    const std::filesystem::path folder = std::filesystem::path(GetClipUserFolder()) / "FullRecordings";
    // The current event is the fixture's 0, 0, 0 in each row, so one path serves the whole table.
    const std::filesystem::path file = FullRecordingPath(Manager()).c_str();
    for (const TReplayCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Each row starts without the folder; otherwise a file written by an earlier row could
        // pass for this row's.
        std::filesystem::remove_all(folder);
        // Creates the user folder but not the recordings' folder, which is left for the call under
        // test to make.
        std::filesystem::create_directories(folder.parent_path());
        // A plain file under the folder's name means that no directory can be made there, which
        // forces the write to fail.
        if (c.bFolderBlocked)
            std::ofstream(folder) << "kept";
        // RecordRun replaces the pointer without freeing it, so the last row's recorder is deleted
        // here.
        delete m_pScene->m_pRecorder;
        CEventRecorder& recorder = RecordRun(c.bThisLevel ? kLevelKey : kLevelKey + 1);
        const std::vector<std::uint32_t> recorded = TypesOf(recorder);
        // With the earlier clip gone, a non-null pointer after the call proves that this row cued
        // one.
        delete Manager().m_pEventRecorder;
        Manager().m_pEventRecorder = nullptr;

        EXPECT_EQ(c.nReplays, ReplayRecordedRun(Manager()));
        ASSERT_EQ(c.nReplays == 1, Manager().m_pEventRecorder != nullptr);
        if (Manager().m_pEventRecorder)
        {
            EXPECT_EQ(recorded, TypesOf(*Manager().m_pEventRecorder)) << "the cued clip is the run";
        }
        EXPECT_EQ(c.bWritten, std::filesystem::is_regular_file(file));
        if (c.bWritten)
        {
            const std::string bytes = FileText(file);
            CMemoryStream stream;
            // Gives the stream its buffer before the copy writes into it, hence the fatal check.
            ASSERT_TRUE(stream.SetSize(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(stream.GetData()));
            // Built with the same arguments as the recorder in RecordRun and filled from the file
            // alone, so equal type lists mean that the run survived the round trip.
            CEventRecorder readBack(1, 0);
            readBack.Parse(stream);
            EXPECT_EQ(recorded, TypesOf(readBack)) << "the file replays the same run";
        }
        if (c.bFolderBlocked)
        {
            EXPECT_EQ("kept", FileText(folder)) << "the file in the way is left as it was";
        }
    }
    std::filesystem::remove_all(folder);
}

// A continue press (here R) while the moves are being revealed shows them all in that very step.
TEST_F(ScoreMenuSceneTest, AContinuePressEndsTheMoveRevealInThatStep)
{
    // The reveal tests further down run without a scene; here the scene gets one controller. The
    // slot and the count are set together so that they agree.
    m_pScene->m_apControllers[0] = new CPlayerController(0, -1);
    m_pScene->m_nControllers = 1;
    OpenScreen();
    // Replaces whatever Open collected with six known moves.
    m_pScreen->m_ScoreMoves.RemoveAll();
    for (int nType : {1, 2, 3, 4, 5, 6})
        m_pScreen->m_ScoreMoves.Add(static_cast<enScoreMove>(nType));
    for (int i = 0; i < 60 && m_pScreen->m_nSlotsRevealed == 0; ++i)
        StepScreen();
    ASSERT_EQ(1, m_pScreen->m_nSlotsRevealed) << "the reveal has begun";
    // Moves follow each other about 0.13 s apart, so a single step is too short for the second
    // one.
    StepScreen();
    EXPECT_EQ(1, m_pScreen->m_nSlotsRevealed) << "without a press the next move waits its turn";

    StepScreen({kKeyR});
    // The counter counts moves given a slot, not slots in use, so it reaches 6 although four slots
    // take turns. The icons, normally a third of a second behind, catch up in the same step.
    EXPECT_EQ(6, m_pScreen->m_nSlotsRevealed);
    EXPECT_EQ(6, m_pScreen->m_nIconsRevealed);
    EXPECT_EQ(6, m_Profile.m_nMilestoneChecks) << "each move still counts towards the milestones";
    EXPECT_EQ(0, m_pScreen->UpdateMoveReveal()) << "nothing is left to reveal";
}

// After the commit each star slot turns once around over two seconds, a tenth of a second after the
// one before it, and the turn comes again seven seconds after it began.
TEST_F(ScoreMenuTest, AfterTheCommitTheStarSlotsTurnOnceInTurnAndAgainSevenSecondsLater)
{
    m_Profile.m_nStars = 3;
    OpenScreen();
    float fCommit = -1.0f;
    for (int i = 0; i < 150 && fCommit < 0.0f; ++i)
    {
        const std::size_t nCallsBefore = m_Profile.m_Calls.size();
        StepScreen();
        for (std::size_t c = nCallsBefore; c < m_Profile.m_Calls.size(); ++c)
            if (m_Profile.m_Calls[c] == "commit+save")
                fCommit = ClockNow();
    }
    ASSERT_GT(fCommit, 0.0f);
    ASSERT_EQ(kStatSlotCount, m_pScreen->m_StatSlots.GetSize());
    // When each slot stands upside down (half way round), and how often one is not upright while
    // all of them should rest between their turns.
    std::vector<std::vector<float>> halfTurns(kStatSlotCount);
    int nTurnedAtRest = 0;
    // Has to run beyond the second half turn of the later slots: slot 5 reaches it at 7 + 1 + 0.5
    // = 8.5 s after the commit.
    for (int i = 0; i < 9 * 60; ++i)
    {
        StepScreen();
        const float t = ClockNow() - fCommit;
        for (int s = 0; s < kStatSlotCount; ++s)
        {
            const float* turn = m_pScreen->m_StatSlots[s]->m_vTurn;
            // The pair is the cosine and sine of the turn: (1, 0) is upright and -1 in front is
            // half way round. Several steps in a row lie below -0.99, so one counts as new when
            // the last is over 1.5 s old.
            if (turn[0] < -0.99f && (halfTurns[s].empty() || t - halfTurns[s].back() > 1.5f))
                halfTurns[s].push_back(t);
            // Slot s turns from 0.1 * s to 0.1 * s + 2 s, so slot 5 is done by 2.5 s and the next
            // round begins at 7 s. Between 2.6 and 6.9 s each slot must read (1, 0).
            if (t > 2.6f && t < 6.9f && (std::fabs(turn[0] - 1.0f) > 1e-5f || std::fabs(turn[1]) > 1e-5f))
                ++nTurnedAtRest;
        }
    }
    for (int s = 0; s < kStatSlotCount; ++s)
    {
        SCOPED_TRACE("slot " + std::to_string(s));
        ASSERT_EQ(2u, halfTurns[s].size());
        // Half of a two-second turn is 1 s, plus the slot's delay: slot 3 is expected at 1.3 s
        // and, a round later, at 8.3 s.
        EXPECT_NEAR(1.0f + 0.1f * static_cast<float>(s), halfTurns[s][0], 2.0f * kFrame);
        EXPECT_NEAR(7.0f + 1.0f + 0.1f * static_cast<float>(s), halfTurns[s][1], 3.0f * kFrame);
    }
    EXPECT_EQ(0, nTurnedAtRest) << "each turn is one whole turn within two and a half seconds";
}

// --- The move reveal

class MoveRevealTest : public ScoreMenuTest
{
protected:
    // Call it after OpenScreen: it needs the screen and replaces the moves that Open collected.
    void SetMoves(std::initializer_list<int> types)
    {
        m_pScreen->m_ScoreMoves.RemoveAll();
        for (int nType : types)
            m_pScreen->m_ScoreMoves.Add(static_cast<enScoreMove>(nType));
    }
    // Steps the screen, and its layers as the manager does, until that many moves have been given
    // their slots.
    void StepUntilRevealed(int nMoves)
    {
        for (int i = 0; i < 240 && m_pScreen->m_nSlotsRevealed < nMoves; ++i)
        {
            StepScreen();
            m_pScreen->GetRoot()->Update();
        }
        // Fails both when the steps run out and when one step reveals more moves than asked for.
        // Being fatal in a helper, it leaves the helper, not the calling test.
        ASSERT_EQ(nMoves, m_pScreen->m_nSlotsRevealed);
    }
    CVideoWrapper* SlotPlayer(int nSlot) const { return m_pScreen->m_pSlotLayers[nSlot]->m_pVideo; }
};

TEST_F(MoveRevealTest, FiveMovesFillFourSlotsInTurnAtTheirTimes)
{
    OpenScreen();
    SetMoves({1, 2, 3, 4, 5});
    std::vector<float> times;
    std::vector<int> slots;
    std::vector<float> icons;
    for (int i = 0; i < 120; ++i)
    {
        // Read before the step, because the step that reveals a move also advances the next slot.
        const int nSlot = m_pScreen->m_nNextSlot;
        const int nRevealed = m_pScreen->m_nSlotsRevealed;
        const int nIcons = m_pScreen->m_nIconsRevealed;
        StepScreen();
        if (m_pScreen->m_nSlotsRevealed > nRevealed)
        {
            // Taken relative to the start of the reveal, so the first move is expected at 0.
            times.push_back(ClockNow() - CGenericScoreMenu::kRevealStart);
            slots.push_back(nSlot);
        }
        if (m_pScreen->m_nIconsRevealed > nIcons)
            icons.push_back(ClockNow() - CGenericScoreMenu::kRevealStart);
    }
    ASSERT_EQ(5u, times.size());
    // Times fall on whole frames: one frame either way.
    const float expected[] = {0.0f, 0.1333f, 0.2667f, 0.4f, 0.5333f};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(expected[i], times[i], 1.01f * kFrame) << "move " << i;
        // An icon follows its move by a third of a second: move 1 at 0.1333 s has its icon at
        // 0.4667 s. The 1.01 leaves room for float rounding on top of a whole frame.
        EXPECT_NEAR(expected[i] + 1.0f / 3.0f, icons[i], 1.01f * kFrame) << "icon " << i;
    }
    // The slots are used in a ring, so the fifth move comes back to slot 0.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0}), slots);
    EXPECT_EQ(5, m_Sounds.CountOf(148));
    EXPECT_EQ(5, m_Sounds.CountOf(149));
    EXPECT_EQ(5, m_Profile.m_nMilestoneChecks);
    EXPECT_GT(m_pScreen->m_fStarStart, 0.5f) << "the stars wait for the reveal";
}

TEST_F(MoveRevealTest, EachShowingSlotKeepsItsOwnPlayerAndAFreedOneIsTakenAgain)
{
    OpenScreen();
    // All five moves share one type and so one video; sharing a single player between the slots
    // would show up here.
    SetMoves({1, 1, 1, 1, 1});
    StepUntilRevealed(4);
    std::vector<CVideoWrapper*> shown = {SlotPlayer(0), SlotPlayer(1), SlotPlayer(2), SlotPlayer(3)};
    // Kept aside because the sort below orders the players by address and loses which slot each
    // came from.
    const CVideoWrapper* pFirst = shown[0];
    for (const CVideoWrapper* pShown : shown)
        ASSERT_NE(nullptr, pShown);
    std::sort(shown.begin(), shown.end());
    // After sorting, equal pointers would be neighbours; unique returning the end means that there
    // were none.
    EXPECT_EQ(shown.end(), std::unique(shown.begin(), shown.end())) << "four slots show four players";
    StepUntilRevealed(5);
    EXPECT_EQ(pFirst, SlotPlayer(0)) << "the fifth move takes slot 0's own player again";
    // Five showings needed four players of this type, because the fifth took over the one that
    // slot 0 had freed.
    EXPECT_EQ(4, FlyingIconPlayers().CountOf(1));
}

TEST_F(MoveRevealTest, AReusedPlayerStartsAsANewlyOpenedOne)
{
    OpenScreen();
    // Slot 0 goes to the fifth move, which frees the first move's player for the sixth.
    SetMoves({1, 2, 3, 4, 5, 1});
    StepUntilRevealed(1);
    CVideoWrapper* pPlayer = SlotPlayer(0);
    ASSERT_NE(nullptr, pPlayer);
    // The fifth move is of another type and takes slot 0, so the type 1 player is free but has not
    // been rewound by a new showing.
    StepUntilRevealed(5);
    ASSERT_GT(pPlayer->GetTime(), 0.0f) << "the first move's clip has played on";
    // What an earlier showing could have left behind.
    pPlayer->SetSpeed(3.0f);
    pPlayer->SetRatio(1.6f);
    StepUntilRevealed(6);
    ASSERT_EQ(pPlayer, SlotPlayer(1)) << "the free player is taken again";
    EXPECT_EQ(1, FlyingIconPlayers().CountOf(1));

    // A new instance of the same video is the reference: each value a showing can change is
    // compared with it instead of with fixed numbers.
    std::unique_ptr<CVideoWrapper> pFresh(CreateVideoInstance(Menu().m_FlyingIconVideos[1]));
    ASSERT_NE(nullptr, pFresh);
    EXPECT_EQ(pFresh->GetTime(), pPlayer->GetTime());
    EXPECT_EQ(pFresh->GetCurrentFrame(), pPlayer->GetCurrentFrame());
    EXPECT_EQ(pFresh->GetSpeed(), pPlayer->GetSpeed());
    EXPECT_EQ(pFresh->GetRatio(), pPlayer->GetRatio());
    EXPECT_EQ(pFresh->IsForward(), pPlayer->IsForward());
    // The decoder's position is available on the concrete class, not on the wrapper the slot
    // holds.
    const auto* pShown = dynamic_cast<const CVideoWrapper_ZVI*>(pPlayer);
    ASSERT_NE(nullptr, pShown);
    EXPECT_EQ(0u, pShown->GetDecoderPosition()) << "the decoder is back on the first frame";
    EXPECT_EQ(0.0f, m_pScreen->m_pSlotLayers[1]->m_fTime);
    EXPECT_EQ(1, m_pScreen->m_pSlotLayers[1]->m_bPlaying);
}

TEST_F(MoveRevealTest, ARunWithoutMovesEndsAtOnceWithTheIconHidden)
{
    OpenScreen();
    SetMoves({});
    StepScreen();
    EXPECT_EQ(0, m_pScreen->UpdateMoveReveal());
    EXPECT_EQ(0, m_Sounds.CountOf(148));
    EXPECT_EQ(0u, m_pScreen->m_pIconLayer->GetColor() >> 24);
    // With nothing to reveal, the stars keep their usual start instead of being put back.
    EXPECT_FLOAT_EQ(CGenericScoreMenu::kStarTime, m_pScreen->m_fStarStart);
}

TEST_F(MoveRevealTest, AReturnFromTheBoardsSkipsTheMilestoneCheck)
{
    // Set before the screen opens. It switches off the milestone check, while the reveal itself
    // still runs through both moves.
    Menu().m_anScoreShared[0] = 1;
    OpenScreen();
    SetMoves({1, 2});
    for (int i = 0; i < 60; ++i)
        StepScreen();
    EXPECT_EQ(2, m_pScreen->m_nIconsRevealed);
    EXPECT_EQ(0, m_Profile.m_nMilestoneChecks);
    // The flag belongs to the menu and not to the screen, so the test clears it itself.
    Menu().m_anScoreShared[0] = 0;
}

// --- Collecting the moves from the scene's trackers

CStunt Stunt(int nType, int nPoints, int nHits = 0)
{
    CStunt stunt;
    stunt.m_nStuntType = nType;
    stunt.m_nPoints = nPoints;
    stunt.m_nHits = nHits;
    return stunt;
}

// nMoves is the length of the collected list and nCounted the sum of the counts per type; the two
// must agree.
struct TCollectCase
{
    const char* pszName;
    std::vector<CStunt> stunts;
    int nMoves;
    unsigned long nCounted;
    bool bVarietyAward;
};

TEST_F(ScoreMenuTest, MovesAreCollectedFromEveryTrackerAndEightTypesEarnTheAward)
{
    // The rows with seven and eight types leave out type 3, which counts once per hit. The award
    // needs eight different types with points, so seven stay just below it. Types 40 and -2 fall
    // off either end of the table.
    const TCollectCase cases[] = {
        {"a split of three pairs is three moves", {Stunt(3, 100, 3)}, 3, 3, false},
        {"a stunt without points is no move", {Stunt(1, 0), Stunt(2, 50)}, 1, 1, false},
        {"seven types",
         {Stunt(1, 5), Stunt(2, 5), Stunt(4, 5), Stunt(5, 5), Stunt(6, 5), Stunt(7, 5), Stunt(8, 5)},
         7,
         7,
         false},
        {"eight types",
         {Stunt(1, 5), Stunt(2, 5), Stunt(4, 5), Stunt(5, 5), Stunt(6, 5), Stunt(7, 5), Stunt(8, 5),
          Stunt(9, 5)},
         8,
         8,
         true},
        {"a type outside the table is no move", {Stunt(40, 5), Stunt(-2, 5), Stunt(2, 5)}, 1, 1, false},
    };
    for (const TCollectCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The profile is shared by the rows, so an award from an earlier row must not be found in
        // this one.
        m_Profile.m_Achievements.clear();
        CScoreCombo tracker;
        for (const CStunt& stunt : c.stunts)
            tracker.m_Stunts.Add(stunt);
        DynArray<CScoreCombo*> trackers;
        trackers.Add(&tracker);
        // The screen is never opened; collecting works on the trackers handed in, without a scene.
        CBaseScoreMenu screen;
        screen.CollectScoreMovesOf(trackers);
        EXPECT_EQ(c.nMoves, screen.m_ScoreMoves.GetSize());
        unsigned long nCounted = 0;
        for (unsigned long n : screen.m_MoveCounts)
            nCounted += n;
        EXPECT_EQ(kScoreMoveTypes, screen.m_MoveCounts.GetSize());
        EXPECT_EQ(c.nCounted, nCounted);
        // 16 is the number of the award for variety.
        EXPECT_EQ(c.bVarietyAward, std::find(m_Profile.m_Achievements.begin(), m_Profile.m_Achievements.end(),
                                             16) != m_Profile.m_Achievements.end());
    }
}

} // namespace
} // namespace gui_test
