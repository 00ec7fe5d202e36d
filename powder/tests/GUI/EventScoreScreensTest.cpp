// The score screens by event type on the null device: which screen state 16 makes, their clips'
// timeline, how each counts the run out, and the tutorial summary's record and ways out.

#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/FreestyleScoreMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GenericScoreMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/OlympicsScoreMenu.h"
#include "powder/GUI/SkillShotScoreMenu.h"
#include "powder/GUI/TrainingScoreMenu.h"
#include "powder/GUI/TutorialScoreMenu.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/Stunt.h"
#include "powder/tests/GUI/ScoreScreenFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

// The tolerance of the timing checks. A start can only be noticed on a step, so the time read for
// it may lie up to one step past the time it was due.
constexpr float kFrame = kGameFrameStep;
constexpr int kSoundWhoosh = 45;

// Event times are read from this clock and not worked out from the number of steps, so that they
// can be compared directly with the start times the screens keep, such as m_fStarStart.
float ClockNow()
{
    return gGameTimers[kTimerScoreMenu4].GetElapsedTime();
}

class EventScoreScreensTest : public ScoreScreenTest
{
protected:
    // The screen goes first, while the scene, the manager and the stunts it points to still exist.
    // The manager's pointer is cleared before the scene is destroyed, so that it never refers to a
    // dead scene, and the base's TearDown comes last.
    void TearDown() override
    {
        m_pScreen.reset();
        Manager().m_pScene = nullptr;
        m_pScene.reset();
        ScoreScreenTest::TearDown();
    }

    // The screen state 16 makes for an event of that type, opened.
    template <typename TScreen> TScreen& OpenScreenOfType(int nType)
    {
        // The type has to be set before the screen is made, because CreateMenuOfState picks the
        // class by it.
        m_pEvent->m_nTargetType = nType;
        // The new screen is made before reset destroys the previous one, so for a moment both
        // exist. Open is called only once the old one has gone.
        m_pScreen.reset(CreateMenuOfState(GMS_SCORE));
        TScreen* pScreen = dynamic_cast<TScreen*>(m_pScreen.get());
        EXPECT_NE(nullptr, pScreen) << "type " << nType;
        // A failed EXPECT lets the function run on, and ASSERT cannot be used in a function that
        // returns a value. The exception ends the test before the null pointer could be
        // dereferenced.
        if (!pScreen)
            throw std::runtime_error("not the screen of the type");
        pScreen->Open();
        return *pScreen;
    }
    int StepScreen(const std::vector<int>& keys = {}) { return StepScoreScreen(*m_pScreen, keys); }
    // Steps until the sound has started as often as asked; the score clock's times of its starts.
    std::vector<float> TimesOf(int nSound, int nSteps)
    {
        std::vector<float> times;
        for (int i = 0; i < nSteps; ++i)
        {
            const int nBefore = m_Sounds.CountOf(nSound);
            StepScreen();
            if (m_Sounds.CountOf(nSound) > nBefore)
                times.push_back(ClockNow());
        }
        return times;
    }
    CGameScene& MakeScene()
    {
        // One scene at a time.
        Manager().m_pScene = nullptr;
        // The old scene is destroyed before the new one is constructed. The assignment below would
        // otherwise build the second scene while the first was still alive.
        m_pScene.reset();
        m_pScene = std::make_unique<CGameScene>();
        Manager().m_pScene = m_pScene.get();
        return *m_pScene;
    }
    // The run's moves, each standing for a stunt performed at that score.
    void SetMoves(CBaseScoreMenu& screen, const std::vector<int>& scoresAtPerform)
    {
        // The vector gets its full size before any address is taken. Growing it inside the loop
        // could move the stunts and leave the screen with dangling pointers.
        m_Stunts.assign(scoresAtPerform.size(), CStunt());
        screen.m_ScoreMoves.RemoveAll();
        screen.m_Stunts.RemoveAll();
        for (std::size_t i = 0; i < scoresAtPerform.size(); ++i)
        {
            m_Stunts[i].m_nStuntType = SCORE_SLIDE;
            // This is the score before the move counted. With {0, 100, 350} and a final score of
            // 600, the first move brought 100, the second 250 and the third 250.
            m_Stunts[i].m_nScoreAtPerform = scoresAtPerform[i];
            screen.m_ScoreMoves.Add(SCORE_SLIDE);
            screen.m_Stunts.Add(&m_Stunts[i]);
        }
    }

    std::unique_ptr<CBaseMenu> m_pScreen;
    std::unique_ptr<CGameScene> m_pScene;
    // The fixture owns the stunts and a screen holds only pointers to them, so they must outlive
    // its use of them. Another SetMoves call replaces them all.
    std::vector<CStunt> m_Stunts;
};

struct TChoiceCase
{
    int nType;
    const char* pszScreen;
    std::function<bool(CBaseMenu*)> isScreen;
};

// A null menu gives false as well, since dynamic_cast of a null pointer is null, so a screen that
// was not made fails the check instead of crashing it. Classes derived from T are accepted too.
template <typename T> std::function<bool(CBaseMenu*)> Is()
{
    return [](CBaseMenu* p) { return dynamic_cast<T*>(p) != nullptr; };
}

TEST_F(EventScoreScreensTest, StateSixteenShowsTheScreenOfTheEventsType)
{
    const TChoiceCase cases[] = {
        {10, "training", Is<CTrainingScoreMenu>()},    {20, "Master Shots", Is<CSkillShotScoreMenu>()},
        {30, "Freestyle", Is<CFreestyleScoreMenu>()},  {40, "Diz Eduvor Oruzivoz", Is<COlympicsScoreMenu>()},
        {50, "Combo Rush", Is<CFreestyleScoreMenu>()}, {60, "other types", Is<CFreestyleScoreMenu>()},
    };
    for (const TChoiceCase& c : cases)
    {
        m_pEvent->m_nTargetType = c.nType;
        std::unique_ptr<CBaseMenu> pMenu(CreateMenuOfState(GMS_SCORE));
        EXPECT_TRUE(c.isScreen(pMenu.get())) << c.nType << " should show the " << c.pszScreen << " screen";
        // Beyond having the right class, the screen of each type in the table must also provide
        // the trophy badges.
        EXPECT_NE(nullptr, AsTrophyBadges(pMenu.get())) << c.nType;
    }
    // There is no event at this index, so no type can be read and the choice has to fall back to
    // the plain screen.
    Manager().m_nCurrentEvent = 5;
    std::unique_ptr<CBaseMenu> pWithoutEvent(CreateMenuOfState(GMS_SCORE));
    EXPECT_NE(nullptr, dynamic_cast<CGenericScoreMenu*>(pWithoutEvent.get())) << "no event: the plain screen";
    // The current event is still the missing one here, which shows that the tutorial's screen does
    // not depend on an event.
    std::unique_ptr<CBaseMenu> pTutorial(CreateMenuOfState(GMS_TUTORIAL_SCORE));
    EXPECT_NE(nullptr, dynamic_cast<CTutorialScoreMenu*>(pTutorial.get()));
}

struct TComboRushCase
{
    int nType;
    int bComboRush;
    const char* pszLastValue;
    DWORD dwLastFlags;
};

// Combo Rush draws its values left-aligned, the best combo last; Freestyle only the centred count.
TEST_F(EventScoreScreensTest, ComboRushShowsStuntsAndBestComboSideBySide)
{
    m_Profile.m_Record.LastCombo = 1200;
    const TComboRushCase cases[] = {{30, 0, "0", kMenuTextCentred}, {50, 1, "x1,200", kMenuTextLeft}};
    for (const TComboRushCase& c : cases)
    {
        SCOPED_TRACE(c.nType);
        CFreestyleScoreMenu& screen = OpenScreenOfType<CFreestyleScoreMenu>(c.nType);
        EXPECT_EQ(c.bComboRush, screen.m_bComboRush);
        EXPECT_TRUE(screen.m_bHidden) << "the screen opens hidden";
        // Render is called directly, without a step before it, so the values are drawn although
        // the screen is still marked hidden. The menu's text object is shared, and afterwards it
        // holds whatever was drawn last, which is what the checks below read.
        BeginFrame();
        screen.Render(1.0f);
        EndFrame();
        EXPECT_STREQ(c.pszLastValue, Menu().m_pMenuText->GetText().c_str());
        EXPECT_EQ(c.dwLastFlags, Menu().m_pMenuText->GetFlags());
        // Placed after the width of the text before it: on the screen, right of where it begins.
        const float x = Menu().m_pMenuText->m_vPosition.x;
        // Freestyle's count has a fixed place, so one unit on either side of 475 is allowed. The
        // combo's place shifts with the text before it and is only bounded, between 405 and 800.
        EXPECT_GT(x, ReferencePoint(c.bComboRush ? 405 : 474, 0).x);
        EXPECT_LT(x, ReferencePoint(c.bComboRush ? 800 : 476, 0).x);
    }
}

// Panel at 0.5 s, side character at 1.0 s, each with a whoosh; the reveal counts from 2.0 s.
TEST_F(EventScoreScreensTest, PanelAndSideClipsComeInAtHalfASecondAndASecond)
{
    for (int nType : {20, 30, 50})
    {
        SCOPED_TRACE(nType);
        CPanelScoreMenu& screen = OpenScreenOfType<CPanelScoreMenu>(nType);
        ASSERT_NE(nullptr, screen.m_pPanelLayer);
        ASSERT_NE(nullptr, screen.m_pSideLayer);
        EXPECT_EQ(screen.m_pPanelLayer, screen.m_pSlotFrameLayer) << "the panel pulses with the reveal";
        float fPanel = -1.0f;
        float fSide = -1.0f;
        std::vector<float> whooshes;
        std::vector<float> pitches;
        // At a sixtieth of a second a step, 90 steps make 1.5 s: past both clips, but short of the
        // reveal at 2.0 s.
        for (int i = 0; i < 90; ++i)
        {
            // Comparing the count before and after a step shows that the sound started during that
            // step, so the clock read right after it is the time of the start.
            const int nBefore = m_Sounds.CountOf(kSoundWhoosh);
            StepScreen();
            if (m_Sounds.CountOf(kSoundWhoosh) > nBefore)
            {
                whooshes.push_back(ClockNow());
                pitches.push_back(m_Sounds.Last(kSoundWhoosh)->fPitch);
            }
            // The negative start value marks a time not yet taken, so only the first step on which
            // the clip is seen playing is recorded.
            if (fPanel < 0.0f && screen.m_pPanelLayer->m_bPlaying)
                fPanel = ClockNow();
            if (fSide < 0.0f && screen.m_pSideLayer->m_bPlaying)
                fSide = ClockNow();
        }
        ASSERT_EQ(2u, whooshes.size());
        EXPECT_NEAR(0.5f, whooshes[0], kFrame);
        EXPECT_NEAR(1.0f, whooshes[1], kFrame);
        // The pitches are only held to ranges, 1.0 to 1.4 for the panel and 1.2 to 1.6 for the
        // side character. The ranges overlap, so the second whoosh need not be the higher one.
        EXPECT_GE(pitches[0], 1.0f);
        EXPECT_LE(pitches[0], 1.4f);
        EXPECT_GE(pitches[1], 1.2f);
        EXPECT_LE(pitches[1], 1.6f);
        EXPECT_NEAR(0.5f, fPanel, kFrame);
        EXPECT_NEAR(1.0f, fSide, kFrame);
        // The reveal starts at the constant itself and not at the clock's reading on some step,
        // hence the exact comparison without a frame of tolerance.
        EXPECT_FLOAT_EQ(CPanelScoreMenu::kRevealTime, screen.m_fRevealStart);
    }
}

TEST_F(EventScoreScreensTest, ARunWithoutMovesShowsItsScoreAtOnceAndItsStarsAtTwoSeconds)
{
    m_Profile.m_Record.LastScore = 1234567;
    CFreestyleScoreMenu& screen = OpenScreenOfType<CFreestyleScoreMenu>(30);
    SetMoves(screen, {});
    // Read before the first step: with no moves to reveal there is nothing to count in proportion
    // to, so the whole score has to be there from the start.
    EXPECT_EQ(1234567u, screen.ShownScore());
    EXPECT_STREQ("1,234,567", NumberWithCommas(screen.ShownScore()).c_str());
    // 130 steps are about 2.17 s, just past the reveal time. The stars start at exactly that time,
    // without the pause that otherwise follows the last revealed move.
    for (int i = 0; i < 130; ++i)
        StepScreen();
    EXPECT_FLOAT_EQ(CPanelScoreMenu::kRevealTime, screen.m_fStarStart);
}

// Four moves: the score is a quarter of the run's more with each move revealed, the whole once all are.
TEST_F(EventScoreScreensTest, FreestyleCountsTheScoreInProportionToTheMovesRevealed)
{
    m_Profile.m_Record.LastScore = 1000;
    CFreestyleScoreMenu& screen = OpenScreenOfType<CFreestyleScoreMenu>(30);
    // The recorded scores are all zero on purpose. A screen that counted by them would stay at 0
    // until the last move, while sharing out 1000 over four moves gives 250 for each.
    SetMoves(screen, {0, 0, 0, 0});
    std::vector<std::uint32_t> shown{screen.ShownScore()};
    float fLastReveal = -1.0f;
    for (int i = 0; i < 240; ++i)
    {
        const int nBefore = screen.ShownMoves();
        StepScreen();
        if (screen.ShownMoves() > nBefore)
        {
            shown.push_back(screen.ShownScore());
            fLastReveal = ClockNow();
        }
    }
    EXPECT_EQ((std::vector<std::uint32_t>{0, 250, 500, 750, 1000}), shown);
    // The first move appears at the reveal time and the other three follow 4/30 s apart, so the
    // last one comes 0.4 s after the first.
    EXPECT_NEAR(CPanelScoreMenu::kRevealTime + 3.0f * 4.0f / 30.0f, fLastReveal, kFrame);
    EXPECT_NEAR(fLastReveal + CPanelScoreMenu::kStarsAfterReveal, screen.m_fStarStart, kFrame);
}

// Master Shots: each revealed move shows the score the run had when the next one was performed.
TEST_F(EventScoreScreensTest, MasterShotsCountsInTheStepsTheRunRecorded)
{
    m_Profile.m_Record.LastScore = 600;
    CSkillShotScoreMenu& screen = OpenScreenOfType<CSkillShotScoreMenu>(20);
    // One move revealed shows 100, the score at which the second was performed, and two show 350.
    // The third has no successor, so the run's final 600 is shown.
    SetMoves(screen, {0, 100, 350});
    std::vector<std::uint32_t> shown{screen.ShownScore()};
    for (int i = 0; i < 240; ++i)
    {
        const int nBefore = screen.ShownMoves();
        StepScreen();
        if (screen.ShownMoves() > nBefore)
            shown.push_back(screen.ShownScore());
    }
    EXPECT_EQ((std::vector<std::uint32_t>{0, 100, 350, 600}), shown);
}

struct TOlympicsCase
{
    const char* pszName;
    int nPicked;
    std::string first;
    std::string second;
};

// 12.34 s run; all coins: the time counts up over the half second after the panel has played.
TEST_F(EventScoreScreensTest, DizEduvorOruzivozTellsCoinsAndTime)
{
    const TOlympicsCase cases[] = {
        {"every coin", 5, "Picked Up All 5 Coins!", "Your Time 00:12:34"},
        {"some coins", 3, "Time's Up!", "Picked Up 3 Coins"},
    };
    for (const TOlympicsCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Both cases run on the same sound record, so each is judged by the difference from its
        // own starting counts.
        const int nChainedBefore = m_Sounds.CountOf(63);
        const int nWhooshesBefore = m_Sounds.CountOf(kSoundWhoosh);
        CGameScene& scene = MakeScene();
        scene.m_nLevelCoins = 5;
        scene.m_nPops = c.nPicked;
        scene.m_fAirStrikeTimeLimit = 60.0f;
        // The run's time is the real time less the time of first control: 22.34 - 10 = 12.34 s,
        // shown as 00:12:34. Times and limit are the same in both cases, so the different lines
        // come from the coins alone.
        scene.m_fFirstControlTime = 10.0f;
        scene.m_fRealTime = 22.34f;
        COlympicsScoreMenu& screen = OpenScreenOfType<COlympicsScoreMenu>(40);
        ASSERT_NE(nullptr, screen.m_pPanelLayer);
        // The panel's clip moves on as the manager's layer tree runs it.
        for (int i = 0; i < 400 && screen.m_fStarStart == kScoreTimeUnset; ++i)
        {
            StepScreen();
            screen.m_pPanelLayer->Update();
        }
        // The loop also ends after 400 steps. This makes sure it ended because the stars were
        // given a start time.
        ASSERT_NE(kScoreTimeUnset, screen.m_fStarStart);
        EXPECT_GT(ClockNow(), COlympicsScoreMenu::kPanelRestTime) << "after the panel's first part";
        EXPECT_EQ(1, m_Sounds.CountOf(63) - nChainedBefore);
        EXPECT_EQ(1, m_Sounds.CountOf(kSoundWhoosh) - nWhooshesBefore);
        EXPECT_NEAR(0.0f, screen.ShownRunTime(), 0.01f);
        for (int i = 0; i < 15; ++i)
            StepScreen();
        // 15 steps are 0.25 s of the half second, so about 6.17 s should be shown. One step moves
        // the shown time by 12.34 / 30, about 0.41 s, which the tolerance of 0.5 takes in.
        EXPECT_NEAR(12.34f / 2.0f, screen.ShownRunTime(), 0.5f) << "half way after a quarter second";
        // 35 steps in all, five more than the count needs, so this also shows that the time stops
        // at the run's own and does not overshoot.
        for (int i = 0; i < 20; ++i)
            StepScreen();
        EXPECT_NEAR(12.34f, screen.ShownRunTime(), 1e-3f);
        String first;
        String second;
        screen.ResultLines(first, second);
        EXPECT_EQ(c.first, first.c_str());
        EXPECT_EQ(c.second, second.c_str());
        // The screen is destroyed before the next case's MakeScene replaces the scene it was
        // opened with.
        m_pScreen.reset();
    }
}

TEST_F(EventScoreScreensTest, TrainingClipsStartAtTheirTimesOnce)
{
    CTrainingScoreMenu& screen = OpenScreenOfType<CTrainingScoreMenu>(10);
    ASSERT_NE(nullptr, screen.m_pBoardLayer);
    ASSERT_NE(nullptr, screen.m_pSenseiLayer);
    ASSERT_NE(nullptr, screen.m_pCompletedLayer);
    std::vector<float> whooshes;
    std::vector<float> completed;
    float fBoard = -1.0f;
    float fDone = -1.0f;
    // 300 steps are five seconds, far beyond the last clip's start at 1.5 s, so a sound started a
    // second time would show up in the lists.
    for (int i = 0; i < 300; ++i)
    {
        const int nWhooshes = m_Sounds.CountOf(kSoundWhoosh);
        const int nCompleted = m_Sounds.CountOf(155);
        StepScreen();
        if (m_Sounds.CountOf(kSoundWhoosh) > nWhooshes)
            whooshes.push_back(ClockNow());
        if (m_Sounds.CountOf(155) > nCompleted)
            completed.push_back(ClockNow());
        if (fBoard < 0.0f && screen.m_pBoardLayer->m_bPlaying)
            fBoard = ClockNow();
        if (fDone < 0.0f && screen.m_pCompletedLayer->m_bPlaying)
            fDone = ClockNow();
    }
    ASSERT_EQ(2u, whooshes.size());
    EXPECT_NEAR(0.5f, whooshes[0], kFrame);
    EXPECT_NEAR(1.0f, whooshes[1], kFrame);
    ASSERT_EQ(1u, completed.size());
    EXPECT_NEAR(1.5f, completed[0], kFrame);
    EXPECT_NEAR(0.5f, fBoard, kFrame);
    EXPECT_NEAR(1.5f, fDone, kFrame);
    EXPECT_FLOAT_EQ(CTrainingScoreMenu::kStarTime, screen.m_fStarStart);
    EXPECT_EQ(1, m_Profile.m_Record.RunStar1);
}

// --- The tutorial summary

TEST_F(EventScoreScreensTest, TheTutorialSummaryAlwaysCommitsTheFirstStar)
{
    for (int bEarnedBefore : {0, 1})
    {
        SCOPED_TRACE(bEarnedBefore);
        m_Profile.m_Calls.clear();
        m_Profile.m_Record.RunStar1 = bEarnedBefore;
        CTutorialScoreMenu screen;
        screen.Open();
        // The comparison takes in the order and the number of the calls: the run is merged into
        // the record before the commit saves it, and nothing is called twice.
        EXPECT_EQ((std::vector<std::string>{"finished", "merge", "commit+save"}), m_Profile.m_Calls);
        EXPECT_EQ(1, m_Profile.m_Record.RunStar1);
        EXPECT_EQ(2, screen.m_ItemLayers.GetSize());
    }
}

struct TSummaryCase
{
    const char* pszName;
    int nSelection;
    std::vector<int> keys;
    int nNextState;
    int nSound;
};

TEST_F(EventScoreScreensTest, TheTutorialSummaryReplaysOrReturnsToTheEvents)
{
    // The back case leaves the selection on the replay line, so reaching the events shows that
    // Escape does not act on the selected line.
    const TSummaryCase cases[] = {
        {"Replay Level", CTutorialScoreMenu::kLineReplay, {VK_RETURN}, GMS_LOADING, 163},
        {"Continue", CTutorialScoreMenu::kLineContinue, {VK_RETURN}, GMS_EVENTS, 158},
        {"back", CTutorialScoreMenu::kLineReplay, {VK_ESCAPE}, GMS_EVENTS, 158},
    };
    for (const TSummaryCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const int nBefore = m_Sounds.CountOf(c.nSound);
        // A menu left pending by the previous case is freed here and the transition is cleared.
        // The next state must be reset too: two cases in a row expect GMS_EVENTS, and the second
        // could otherwise pass on the first one's result.
        delete Menu().m_pPendingMenu;
        Menu().m_pPendingMenu = nullptr;
        Menu().m_bTransition = 0;
        Menu().m_eNextState = GMS_NONE;
        m_pScreen = std::make_unique<CTutorialScoreMenu>();
        m_pScreen->Open();
        Menu().HideCursor();
        Menu().m_pFrontRoot->StopVideo(0);
        StepScreen();
        m_pScreen->m_nSelection = c.nSelection;
        // Both selections are set alike, so the step sees only the key and no change of line.
        m_pScreen->m_nPrevSelection = c.nSelection;
        StepScreen(c.keys);
        EXPECT_EQ(c.nNextState, Menu().GetNextState());
        EXPECT_EQ(1, m_Sounds.CountOf(c.nSound) - nBefore);
        Menu().m_pFrontRoot->StopVideo(0);
        // The same keys are given for three more steps, and a summary that acted again would raise
        // the count above one.
        for (int i = 0; i < 3; ++i)
            StepScreen(c.keys);
        EXPECT_EQ(1, m_Sounds.CountOf(c.nSound) - nBefore) << "the summary acts once";
    }
}

} // namespace
} // namespace gui_test
