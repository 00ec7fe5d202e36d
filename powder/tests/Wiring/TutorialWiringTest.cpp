// The sample event's tutorial elements in the booted game on the null device: every round of the
// freestyle event (its third round carries one element of each kind) is started, played and drawn
// by the game's own update and render.

#include "powder/App/GameTimer.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"
#include "powder/Overlays/Tutorials/TalkBubble.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/Wiring/BootedGameFixture.h"

#include <set>

namespace wiring_test
{
namespace
{

class WiringTutorials : public BootedGameTest
{
};

std::set<int> KindsOf(const DynArray<CTutorialElement*>& elements)
{
    std::set<int> kinds;
    for (const CTutorialElement* pElement : elements)
        kinds.insert(pElement->m_nKind);
    return kinds;
}

TEST_F(WiringTutorials, EveryRoundOfTheFreestyleEventPlaysAndDrawsItsTutorialElements)
{
    CGameScene& scene = LoadEvent(1, 1, 1);
    const int nRounds = scene.m_Rounds.GetSize();
    ASSERT_EQ(3, nRounds);
    for (int n = 0; n < nRounds; ++n)
    {
        scene.m_nCurrentRound = n;
        scene.m_pCurrentRound = scene.m_Rounds[n];
        scene.m_pCurrentRound->Start();
        // The elements fade in by 8 a drawn frame: 32 frames make them opaque.
        for (int frame = 0; frame < 34; ++frame)
        {
            RunUpdates(2);
            RenderFrame();
        }
    }
    const CGameRound& last = *scene.m_Rounds[nRounds - 1];
    EXPECT_EQ((std::set<int>{kTutorialSign, kTutorialFlipBarrier, kTutorialEnforcer, kTutorialTalkBubble,
                             kTutorialSequencedTalkBubble, kTutorialTipTalkBubble, kTutorialHUDTip}),
              KindsOf(last.m_TutorialElements));
    // Every element of the round on screen has its sprite and has faded in; the rounds before are gone.
    ASSERT_EQ(last.m_TutorialElements.GetSize(), scene.m_TutorialElements.GetSize());
    for (const CTutorialElement* pElement : scene.m_TutorialElements)
    {
        EXPECT_EQ(&last, pElement->m_pRound);
        EXPECT_NE(nullptr, pElement->m_pSprite) << "kind " << pElement->m_nKind;
    }
    EXPECT_EQ(255u, last.m_TutorialElements[0]->m_Color.m_dwColor >> 24) << "the sign faded in";
    EXPECT_EQ(std::string::npos, DebugLog().find("not built yet"));
}

// The sensei mumbles as it types: a line without "!" or "?" is said with one of its two mumbles, each
// a sound of the game's own bank, so every start is heard and its length times the voice.
TEST_F(WiringTutorials, TheSenseiOfTheFlipTrainingMumblesItsPlainWordsAloud)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 3);
    CPowderGroup* pSensei = nullptr;
    for (int i = 0; i < 900 && !(pSensei && pSensei->m_nState == GROUP_STATE_NORMAL); ++i)
    {
        RunUpdates(1);
        pSensei = scene.FindMarkedGroup();
    }
    ASSERT_NE(nullptr, pSensei) << "the training round brings its sensei";
    ASSERT_NE(nullptr, scene.m_pCurrentRound);
    auto* pBubble = new CSequencedTalkBubble();
    pBubble->m_Text = "Match your stunts\r\nTo the Clouds.";
    pBubble->m_pRound = scene.m_pCurrentRound;
    pBubble->m_pTarget = pSensei;
    scene.m_pCurrentRound->m_TutorialElements.Add(pBubble);
    // Each start draws one of the two mumbles: sixteen starts hear both but once in 32,768 runs.
    constexpr int kStarts = 16;
    for (int i = 0; i < kStarts; ++i)
    {
        pBubble->Start();
        EXPECT_TRUE(gGameTimers[kVoiceLineTimer].m_bActive) << "start " << i;
        EXPECT_GT(gGameTimers[kVoiceLineTimer].m_nEndFrame, gGameTimers[kVoiceLineTimer].m_nStartFrame)
            << "start " << i << ": the line has a length";
        pBubble->Close();
    }
    EXPECT_EQ(kStarts, pBubble->m_nVoiceLinesPlayed);
}

} // namespace
} // namespace wiring_test
