/*
 * Plays the intro through the manager's own updates: rating card, logo, title, then the front end
 * or, on a direct start, the stage. What moves it on is the end of a clip, a skip key and the
 * loading stage, and the tests control all three with scripted videos and SetLoadingStage. A test
 * opens the videos it wants and sets the stage before it steps. No loader runs behind it, so an
 * intro waiting for a stage waits until the test sets it.
 */
#include "platform/win32/MessageBox.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameVideo.h"
#include "powder/tests/App/AppFixture.h"

#include <algorithm>

namespace
{

constexpr int kStepsPerSecond = 60;

class IntroTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        manager->m_nGameState = GAME_STATE_INTRO;
    }

    // The three intro videos as the loader would open them; the rating card plays from the start.
    void OpenIntroVideos(bool withLogo = true, bool withTitle = true)
    {
        // The lengths of 3, 5 and 20 seconds are what the step counts in the tests are built on.
        rating = GiveVideo(manager->m_pRatingVideo, "ESRBAlt.zvd", 3.0f);
        if (withLogo)
            logo = GiveVideo(manager->m_pLogoClip, "BurrfinchLogo.zvd", 5.0f);
        if (withTitle)
        {
            title = GiveVideo(manager->m_pFrontEndVideo, "TitleScreen.zvd", 20.0f);
            // Held at its start, so its time does not run while the card and the logo play.
            title->Pause();
        }
        manager->m_pIntroClip = rating;
        StartVideoOnce(rating);
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Update comes first so that it still sees the press edge of a key set before the
            // step; EndInputFrame then uses the edge up.
            manager->Update();
            manager->EndInputFrame();
        }
    }

    void PressAndStep(int key)
    {
        manager->SetKey(key, 1);
        Step();
        // Released only after the step, so the next call with the same key is a new press.
        manager->SetKey(key, 0);
    }

    // Steps until the game leaves the intro, at most the given seconds; the steps taken.
    int StepUntilIntroEnds(int seconds)
    {
        int steps = 0;
        // The limit makes a stuck intro fail the test's next check instead of hanging the run.
        while (manager->m_nGameState == GAME_STATE_INTRO && steps < seconds * kStepsPerSecond)
        {
            Step();
            ++steps;
        }
        return steps;
    }

    // Kept to compare with the manager's pointers; they stay null for videos a test does not open.
    CScriptedVideo* rating = nullptr;
    CScriptedVideo* logo = nullptr;
    CScriptedVideo* title = nullptr;
};

TEST_F(IntroTest, SkipKeysDoNothingDuringTheRatingCard)
{
    OpenIntroVideos();
    // Loading is already past the logo and the title, so only the card itself can be what refuses
    // the keys.
    manager->SetLoadingStage(LOADING_FIRST_ASSETS);
    Step(10);
    PressAndStep(VK_RETURN);
    PressAndStep(VK_ESCAPE);
    EXPECT_EQ(rating, manager->m_pIntroClip);
    EXPECT_EQ(0, manager->m_bTitlePhase);
    EXPECT_EQ(0, services.audio.m_nMenuMusicStarts);
}

TEST_F(IntroTest, TheRatingCardStaysUntilLoadingHasTheLogo)
{
    OpenIntroVideos();
    // A stage names what is being loaded, not what is ready: the logo can be used from
    // LOADING_TITLE on, the title from LOADING_FIRST_ASSETS on.
    manager->SetLoadingStage(LOADING_LOGO);
    Step(10 * kStepsPerSecond);
    EXPECT_EQ(rating, manager->m_pIntroClip) << "long past the card's end, but the logo is not loaded";
    manager->SetLoadingStage(LOADING_TITLE);
    Step();
    EXPECT_EQ(logo, manager->m_pIntroClip);
    EXPECT_EQ(201, services.audio.m_Sounds.back());
}

TEST_F(IntroTest, SkippingTheLogoGoesToTheTitleAndStartsTheMusicEarly)
{
    OpenIntroVideos();
    manager->SetLoadingStage(LOADING_FIRST_ASSETS);
    // 242 steps are about 4 s: past the 3 s card and well inside the 5 s logo, so the key meets
    // the logo.
    Step(4 * kStepsPerSecond + 2);
    ASSERT_EQ(logo, manager->m_pIntroClip);
    PressAndStep(VK_SPACE);
    EXPECT_EQ(1, manager->m_bTitlePhase);
    EXPECT_EQ(1, logo->IsPaused());
    EXPECT_EQ(1, services.audio.m_nMenuMusicStarts);
    EXPECT_TRUE(IsTimerStarted(gGameTimers, kTimerMenuMusicDelay));
}

TEST_F(IntroTest, TheTitleIsAcceptedAfterFourAndAHalfSecondsThenTheMainMenuShows)
{
    OpenIntroVideos();
    FinishLoading();
    while (!manager->m_bTitlePhase)
        Step();
    // 264 steps are 4.4 s, just short of the limit; the 12 steps after them make 4.6 s, just past
    // it.
    Step(static_cast<int>(4.4f * kStepsPerSecond));
    EXPECT_EQ(0, manager->m_bTitleAccepted);
    Step(static_cast<int>(0.2f * kStepsPerSecond));
    EXPECT_EQ(1, manager->m_bTitleAccepted);
    EXPECT_EQ(1, services.audio.m_nMenuMusicStarts) << "0.44 s after the title showed";
    // Accepting the title and leaving the intro are separate steps.
    Step();
    EXPECT_EQ(GAME_STATE_FRONT_END, manager->m_nGameState);
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateMainMenu}, menu->m_States);
    EXPECT_EQ(nullptr, manager->m_pRatingVideo);
    EXPECT_EQ(nullptr, manager->m_pLogoClip);
    EXPECT_EQ(nullptr, manager->m_pIntroClip);
    EXPECT_EQ(title, manager->m_pFrontEndVideo) << "the title stays as the front end's background";
    const std::vector<std::string>& calls = log.Calls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Profile::RemoveUnlockEvents 12"));
}

TEST_F(IntroTest, ADirectStartTakesTheTitleAtOnceAndGoesStraightIntoTheStage)
{
    gDirectStart = 1;
    OpenIntroVideos();
    FinishLoading();
    // Card and logo take 8 s. Ten seconds are enough only if the title is accepted early, since
    // its usual 4.5 s would end at 12.5 s.
    StepUntilIntroEnds(10);
    EXPECT_EQ(GAME_STATE_IN_STAGE, manager->m_nGameState);
    EXPECT_EQ(1, menu->m_nStageStarts);
    EXPECT_TRUE(menu->m_States.empty()) << "no main menu on the way";
    EXPECT_EQ(0, gDirectStart);
    EXPECT_LT(title->GetTime(), 0.1f) << "accepted on the title's first step";
}

TEST_F(IntroTest, WithEveryVideoMissingTheFrontEndIsStillReached)
{
    // No video is opened, so all the clip pointers are null and the title phase has to begin
    // without waiting for a card or a logo.
    FinishLoading();
    Step(static_cast<int>(4.4f * kStepsPerSecond));
    EXPECT_EQ(1, manager->m_bTitlePhase);
    EXPECT_EQ(0, manager->m_bTitleAccepted) << "a missing title is shown for its 4.5 s";
    StepUntilIntroEnds(2);
    EXPECT_EQ(GAME_STATE_FRONT_END, manager->m_nGameState);
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateMainMenu}, menu->m_States);
}

TEST_F(IntroTest, AMissingLogoDoesNotHoldTheIntroOnTheRatingCard)
{
    OpenIntroVideos(false, true);
    manager->SetLoadingStage(LOADING_TITLE);
    // Five seconds outlast the 3 s card, so it is the loading stage that holds the intro here.
    Step(5 * kStepsPerSecond);
    EXPECT_EQ(0, manager->m_bTitlePhase) << "the title is not loaded yet";
    manager->SetLoadingStage(LOADING_FIRST_ASSETS);
    Step();
    EXPECT_EQ(1, manager->m_bTitlePhase);
}

TEST_F(IntroTest, AFailedDirectStartFallsBackToTheMainMenu)
{
    const unsigned boxesOnDisplay = MessageBoxesShownOnDisplay();
    gDirectStart = 1;
    OpenIntroVideos();
    FinishLoading();
    StepUntilIntroEnds(10);
    ASSERT_EQ(GAME_STATE_IN_STAGE, manager->m_nGameState);
    Step(); // the stage's map cannot be loaded: back to the intro
    EXPECT_EQ(GAME_STATE_INTRO, manager->m_nGameState);
    // One second is less than the card alone, so the second pass through the intro must not play
    // the clips again.
    StepUntilIntroEnds(1);
    EXPECT_EQ(GAME_STATE_FRONT_END, manager->m_nGameState);
    EXPECT_EQ(std::vector<int>{IGameMenu::kStateMainMenu}, menu->m_States);
    EXPECT_EQ(boxesOnDisplay, MessageBoxesShownOnDisplay()) << "the missing map's box is answered, not shown";
}

} // namespace
