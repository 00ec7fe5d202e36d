// Slide Training's first round (a cloud beside the slide and one tutorial element of every kind), saved
// by the target editor while its elements are mid-fade and then played from the editors' copy.

#include "editors/tests/EditorFixture.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/ScriptedInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{
// Away from every element of the round, so that nothing is hovered.
const D3DXVECTOR2 kSpot{150.0f, 900.0f};
// A white element a third of the way through its fade, as the scene leaves it between updates.
constexpr std::uint32_t kMidFade = 0x48FFFFFFu;
constexpr int kPlayedUpdates = 240;

class SlideRound : public EditorTest
{
protected:
    SlideRound() : EditorTest("W01_Sample/S02_Tricks/E01_SlideTraining") {}

    CGameRound& Round() { return *Scene().m_pCurrentRound; }

    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (const CTutorialElement* pElement : Round().m_TutorialElements)
            kinds.push_back(pElement->m_nKind);
        return kinds;
    }

    std::string OverlayText(const std::string& name) const
    {
        std::ifstream in(OverlayFile(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(SlideRound, TheSavedRoundKeepsItsElementsColoursAndPlaysWithItsElements)
{
    const std::vector<int> kinds = {kTutorialSign,       kTutorialFlipBarrier,         kTutorialEnforcer,
                                    kTutorialTalkBubble, kTutorialSequencedTalkBubble, kTutorialTipTalkBubble,
                                    kTutorialHUDTip};
    ASSERT_EQ(kinds, Kinds()) << "the sample round holds one element of every kind";
    ASSERT_EQ(2, Round().m_Targets.GetSize()) << "the slide and the cloud";

    MoveTo(kSpot);
    Chord({'T'}, kSpot);
    ASSERT_TRUE(m_Editor.IsTargetEditorOn());
    // A second cloud, so that the round has changed and is saved.
    Chord({VK_F1}, kSpot);
    for (CTutorialElement* pElement : Round().m_TutorialElements)
        pElement->m_Color.m_dwColor = kMidFade;
    Chord({VK_CONTROL, 'S'}, kSpot);
    const std::string saved = OverlayText("Round1.XML");
    ASSERT_FALSE(saved.empty()) << "Ctrl+S wrote the round into the editors' folder";
    // The file's colours, not the fade: the barrier's own yellow and every element opaque.
    EXPECT_NE(std::string::npos, saved.find("Red=\"255\" Green=\"220\" Blue=\"40\" Alpha=\"255\"")) << saved;
    EXPECT_EQ(7u, Count(saved, "Alpha=\"255\"")) << saved;
    EXPECT_EQ(0u, Count(saved, "Alpha=\"72\"")) << saved;

    // The editors' copy read back and played as a player would play it.
    Chord({VK_CONTROL, 'L'}, kSpot);
    Chord({'T'}, kSpot);
    Scene().SetEditMode(0);
    MakeCurrent(0);
    CScriptedInput input;
    input.Start(m_pLevel->Manager());
    for (int n = 0; n < kPlayedUpdates; ++n)
        m_pLevel->Update(input, n);
    EXPECT_EQ(kinds, Kinds());
    EXPECT_EQ(3, Round().m_Targets.GetSize());
    const DynArray<CTutorialElement*>& elements = Round().m_TutorialElements;
    EXPECT_EQ(elements[1], elements[5]->m_pLinked) << "the tip bubble still names the barrier";
    EXPECT_EQ(elements[2], elements[6]->m_pLinked) << "the HUD tip still names the enforcer";
    EXPECT_EQ(2, Scene().m_Groups.GetSize()) << "both Drobbles came in";
    EXPECT_EQ(0xFF, elements[1]->m_FileColor.m_dwColor >> 24);
}

} // namespace
} // namespace editors_test
