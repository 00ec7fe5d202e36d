// The sample event's tutorial elements in the booted game on the null device: every round of the
// freestyle event (its third round carries one element of each kind) is started, played and drawn
// by the game's own update and render.

#include "powder/Overlays/TutorialElement.h"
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

} // namespace
} // namespace wiring_test
