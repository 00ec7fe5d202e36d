// The round-target editor: clouds and tutorial elements made, hovered, moved, linked, tuned,
// deleted, saved and read back, and the question on leaving the mode.

#include "editors/EditorQuestions.h"
#include "editors/tests/EditorFixture.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{
const D3DXVECTOR2 kSpot{500.0f, 600.0f};

// Starts each test in the target editor with no targets, no elements and no recorded change. The
// helpers then act only through keys, mouse and wheel, so a test sees what a user's input would
// do.
class TargetEditor : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        MoveTo(kSpot);
        Chord({'T'}, kSpot);
        ASSERT_TRUE(m_Editor.IsTargetEditorOn());
        // A clean slate: the round's own targets and elements stay out of the way.
        Round().m_Targets.Resize(0);
        // The list holds bare pointers, so the elements are deleted before it is emptied; the
        // targets are stored by value and need no such loop.
        for (CTutorialElement* pElement : Round().m_TutorialElements)
            delete pElement;
        Round().m_TutorialElements.Resize(0);
        // Cleared last, so that entering the mode and emptying the round do not count as a user's
        // change.
        m_Editor.m_bTargetsChanged = 0;
    }

    CGameRound& Round() { return *Scene().m_pCurrentRound; }
    DynArray<CTutorialElement*>& Elements() { return Round().m_TutorialElements; }

    // Returns the new last element only if the list grew. A key that makes nothing gives null,
    // instead of an older element being mistaken for a new one.
    CTutorialElement* Make(int nKey, const D3DXVECTOR2& vAt)
    {
        const int nBefore = Elements().GetSize();
        Chord({nKey}, vAt);
        return Elements().GetSize() > nBefore ? Elements()[Elements().GetSize() - 1] : nullptr;
    }

    void Wheel(const D3DXVECTOR2& vAt, int n, std::vector<int> keys = {})
    {
        Step({vAt, std::move(keys), false, false, false, n});
    }

    // Left button pressed at one point, moved with it held, released at the other.
    void Drag(const D3DXVECTOR2& vFrom, const D3DXVECTOR2& vTo, std::vector<int> keys = {})
    {
        // The first update hovers with nothing pressed, so that the press finds its object. The
        // keys stay down through the release, because a link drag needs Ctrl until the button goes
        // up.
        MoveTo(vFrom);
        Step({vFrom, keys, true});
        Step({vTo, keys, true});
        Step({vTo, keys, false});
    }
};

TEST_F(TargetEditor, TheCreationKeysMakeTheirObjectsOnce)
{
    std::vector<int> appear;
    for (int i = 0; i < 3; ++i)
    {
        // The bubbles are 300 units apart, well beyond the 100 from which an element is hovered.
        // The first made gets appear kind 0 and the later ones 1.
        CTutorialElement* pTip = Make(VK_F6, kSpot + D3DXVECTOR2(300.0f * static_cast<float>(i), 0.0f));
        ASSERT_NE(nullptr, pTip);
        appear.push_back(static_cast<CTipTalkBubble*>(pTip)->m_nAppearKind);
        EXPECT_EQ(-1, static_cast<CTipTalkBubble*>(pTip)->m_nSequenceId);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1}), appear);

    const int nBefore = Elements().GetSize();
    Make(VK_F7, kSpot);
    // Cleared between the two presses, so the flag seen below can only come from the second one,
    // which adds no bubble.
    m_Editor.m_bTargetsChanged = 0;
    Make(VK_F7, kSpot);
    EXPECT_EQ(nBefore + 1, Elements().GetSize()) << "one dummy bubble";
    EXPECT_EQ(1, m_Editor.m_bTargetsChanged) << "F7 marks the round changed even when it makes nothing";

    // Empties the game's list of tutorial images, so that F2 has nothing to make an element from.
    gGlobalGameManager->m_aTutorialImages.Resize(0);
    EXPECT_EQ(nullptr, Make(VK_F2, kSpot)) << "no image element without images";

    m_Editor.m_bTargetsChanged = 0;
    CTutorialElement* pText = Make(VK_F3, kSpot);
    ASSERT_NE(nullptr, pText);
    EXPECT_EQ(1, m_Editor.m_bTargetsChanged) << "a new text box is a change";

    // These are made on top of one another and of earlier elements; something already under the
    // mouse must not stop a new one.
    const struct
    {
        int nKey;
        int nKind;
    } kinds[] = {{VK_F4, kTutorialFlipBarrier}, {VK_F5, kTutorialEnforcer}, {VK_F8, kTutorialHUDTip}};
    for (const auto& k : kinds)
    {
        CTutorialElement* p = Make(k.nKey, kSpot);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(k.nKind, p->m_nKind);
        EXPECT_EQ(&Round(), p->m_pRound);
        EXPECT_FLOAT_EQ(kSpot.x, p->m_vPos.x);
    }
}

TEST_F(TargetEditor, ACloudHasNoSpriteYetButMovesAndDeletes)
{
    Chord({VK_F1}, kSpot);
    ASSERT_EQ(1, Round().m_Targets.GetSize());
    const CRoundTarget& cloud = Round().m_Targets[0];
    // These are the values a new cloud starts with. The radius of 60 is also the hover reach that
    // the next test probes.
    EXPECT_EQ(4, cloud.m_nType);
    EXPECT_EQ(1, cloud.m_nCount);
    EXPECT_FLOAT_EQ(60.0f, cloud.m_fRadius);
    EXPECT_EQ(nullptr, cloud.m_pSprite);
    Wheel(kSpot, 2);
    EXPECT_FLOAT_EQ(60.0f, Round().m_Targets[0].m_fRadius) << "no sprite, no wheel";
    // A drag moves the cloud by the mouse's own shift: from (500, 600) it ends at (540, 590).
    Drag(kSpot, kSpot + D3DXVECTOR2(40.0f, -10.0f));
    EXPECT_FLOAT_EQ(kSpot.x + 40.0f, Round().m_Targets[0].m_fPosX);
    EXPECT_FLOAT_EQ(kSpot.y - 10.0f, Round().m_Targets[0].m_fPosY);
    const D3DXVECTOR2 vNow(Round().m_Targets[0].m_fPosX, Round().m_Targets[0].m_fPosY);
    // The cloud has moved, so it is hovered at its new place first; the right press then deletes
    // what is hovered.
    MoveTo(vNow);
    Step({vNow, {}, false, true});
    EXPECT_TRUE(Round().m_Targets.IsEmpty());
}

TEST_F(TargetEditor, HoveringReachesAHundredFromAnElementTheRadiusOfACloudAndATieGoesToTheCloud)
{
    CTutorialElement* pBarrier = Make(VK_F4, kSpot);
    ASSERT_NE(nullptr, pBarrier);
    // At 600 units apart the two reaches, 100 and 60, cannot overlap, so each case below concerns
    // one object only.
    const D3DXVECTOR2 vCloud = kSpot + D3DXVECTOR2(600.0f, 0.0f);
    Chord({VK_F1}, vCloud);
    struct TCase
    {
        D3DXVECTOR2 vMouse;
        bool bElement;
        bool bCloud;
    };
    // The pairs lie just inside and just outside each limit: 99 and 101 for the element, 59.9 and
    // 60.1 for the cloud.
    const TCase cases[] = {{kSpot + D3DXVECTOR2(99.0f, 0.0f), true, false},
                           {kSpot + D3DXVECTOR2(101.0f, 0.0f), false, false},
                           {vCloud + D3DXVECTOR2(0.0f, 59.9f), false, true},
                           {vCloud + D3DXVECTOR2(0.0f, 60.1f), false, false}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vMouse.x << ", " << c.vMouse.y);
        MoveTo(c.vMouse);
        EXPECT_EQ(c.bElement, m_Editor.m_pActiveElement == pBarrier);
        EXPECT_EQ(c.bCloud, m_Editor.m_pActiveTarget != nullptr);
    }
    // The element on the cloud's centre: the same distance, the cloud wins.
    pBarrier->m_vPos = vCloud;
    // Ten units is within both reaches, so nothing but the rule for ties decides here.
    MoveTo(vCloud + D3DXVECTOR2(10.0f, 0.0f));
    EXPECT_NE(nullptr, m_Editor.m_pActiveTarget);
    EXPECT_EQ(nullptr, m_Editor.m_pActiveElement);
}

TEST_F(TargetEditor, TheWheelTunesScaleAndKindValuesWithinTheirRanges)
{
    CTutorialElement* pEnforcer = Make(VK_F5, kSpot);
    ASSERT_NE(nullptr, pEnforcer);
    // Without a sprite the wheel has nothing to act on, as with the cloud above, so the rest would
    // fail for a reason that is not under test.
    if (!pEnforcer->m_pSprite)
        GTEST_SKIP() << "the headless game makes no text sprites";
    auto& enforcer = static_cast<CTutorialEnforcer&>(*pEnforcer);
    // Starts at the low end of the range. With Shift held, a notch up would go below 0 and is
    // stopped, and a notch down raises the value to 1.
    enforcer.m_nEnforceKind = 0;
    Wheel(kSpot, 1, {VK_SHIFT});
    EXPECT_EQ(0, enforcer.m_nEnforceKind) << "one notch up stays at 0";
    Wheel(kSpot, -1, {VK_SHIFT});
    EXPECT_EQ(1, enforcer.m_nEnforceKind);
    pEnforcer->m_fScale = 1.0f;
    // Two notches add 0.1, which is 0.05 a notch. At that rate 400 notches down from 1.1 would
    // give -18.9 and 400 up from 0.1 would give 20.1, so the results 0.1 and 10 are the limits.
    Wheel(kSpot, 2);
    EXPECT_NEAR(1.1f, pEnforcer->m_fScale, 1e-5f);
    Wheel(kSpot, -400);
    EXPECT_NEAR(0.1f, pEnforcer->m_fScale, 1e-5f);
    Wheel(kSpot, 400);
    EXPECT_NEAR(10.0f, pEnforcer->m_fScale, 1e-5f);
}

TEST_F(TargetEditor, CtrlDragFromAHUDTipLinksToTheNearestBarrierAndUnlinksOnItself)
{
    CTutorialElement* pBarrier = Make(VK_F4, kSpot);
    const D3DXVECTOR2 vTip = kSpot + D3DXVECTOR2(300.0f, 0.0f);
    CTutorialElement* pTip = Make(VK_F8, vTip);
    ASSERT_NE(nullptr, pBarrier);
    ASSERT_NE(nullptr, pTip);
    // Ends 5 units from the barrier, not on it, so the link is found by nearness to the point of
    // release.
    Drag(vTip, kSpot + D3DXVECTOR2(5.0f, 0.0f), {VK_CONTROL});
    EXPECT_EQ(pBarrier, pTip->m_pLinked);
    EXPECT_FLOAT_EQ(vTip.x, pTip->m_vPos.x) << "a link drag does not move the tip";
    // Released 5 units from the tip and 305 from the barrier, so the tip itself is the nearest,
    // and that clears the link.
    Drag(vTip, vTip + D3DXVECTOR2(5.0f, 0.0f), {VK_CONTROL});
    EXPECT_EQ(nullptr, pTip->m_pLinked);
}

TEST_F(TargetEditor, DeletingALinkedBarrierUnlinksWhatNamedIt)
{
    CTutorialElement* pBarrier = Make(VK_F4, kSpot);
    const D3DXVECTOR2 vTip = kSpot + D3DXVECTOR2(300.0f, 0.0f);
    CTutorialElement* pTip = Make(VK_F8, vTip);
    ASSERT_NE(nullptr, pTip);
    // The link is made directly, and index 0 is the barrier's place in the list. After the delete
    // the tip moves to index 0 itself, so an index left as it was would make the tip name itself;
    // both the pointer and the index must be cleared.
    pTip->LinkTo(pBarrier);
    pTip->m_nLinkIndex = 0;
    MoveTo(kSpot);
    Step({kSpot, {}, false, true});
    ASSERT_EQ(1, Elements().GetSize());
    EXPECT_EQ(pTip, Elements()[0]);
    EXPECT_EQ(nullptr, pTip->m_pLinked);
    EXPECT_EQ(kNoTutorialLink, pTip->m_nLinkIndex);
}

TEST_F(TargetEditor, EveryKindSavedAndReadBackKeepsValuesPositionsAndLinks)
{
    gGlobalGameManager->m_aTutorialImages.Resize(0);
    // The order fixes the indices used below: 0 text box, 1 barrier, 2 enforcer, 3 tip bubble, 4
    // dummy bubble, 5 HUD tip.
    const int keys[] = {VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8};
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(nullptr, Make(keys[i], kSpot + D3DXVECTOR2(150.0f * static_cast<float>(i), 10.333f)));
    Elements()[5]->LinkTo(Elements()[1]);
    Elements()[3]->LinkTo(Elements()[2]);
    static_cast<CTutorialEnforcer*>(Elements()[2])->m_nEnforceKind = 7;
    static_cast<CTutorialHUDTip*>(Elements()[5])->m_nTipKind = 3;
    // Longer than the file can hold, so the save has to shorten it.
    Elements()[0]->m_Text = std::string(3000, 'x').c_str();
    struct TSeen
    {
        int nKind;
        std::string pos;
        int nLinked;
    };
    // Loading puts new objects in the list, so plain values are compared and not pointers. A link
    // is kept as the index of its partner, or -1 for none. Positions are compared as text with two
    // decimals, so 610.333 counts as 610.33.
    const auto seen = [&]()
    {
        std::vector<TSeen> out;
        for (CTutorialElement* p : Elements())
        {
            char sz[64];
            std::snprintf(sz, sizeof(sz), "%.2f %.2f", static_cast<double>(p->m_vPos.x),
                          static_cast<double>(p->m_vPos.y));
            out.push_back({p->m_nKind, sz, p->m_pLinked ? Elements().Find(p->m_pLinked) : -1});
        }
        return out;
    };
    const std::vector<TSeen> before = seen();
    // The first snapshot is taken before this save and the second after the load, so a value lost
    // on either way shows up.
    Chord({VK_CONTROL, 'S'}, kSpot);
    EXPECT_EQ(0, m_Editor.m_bTargetsChanged);
    Chord({VK_CONTROL, 'L'}, kSpot);
    const std::vector<TSeen> after = seen();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(before[i].nKind, after[i].nKind);
        EXPECT_EQ(before[i].pos, after[i].pos);
        EXPECT_EQ(before[i].nLinked, after[i].nLinked);
    }
    EXPECT_EQ(7, static_cast<CTutorialEnforcer*>(Elements()[2])->m_nEnforceKind);
    EXPECT_EQ(3, static_cast<CTutorialHUDTip*>(Elements()[5])->m_nTipKind);
    EXPECT_EQ(kAppearDummy, static_cast<CTipTalkBubble*>(Elements()[4])->m_nAppearKind);
    const std::string text = Elements()[0]->m_Text.c_str();
    EXPECT_GT(text.size(), 1800u) << "the long text is cut to what the file's tag holds, not lost";
    EXPECT_LE(text.size(), static_cast<std::size_t>(kMaxTutorialTextLength));
    // Whatever length was kept must still be all x, so the cut neither adds stray characters nor
    // damages the rest.
    EXPECT_EQ(std::string(text.size(), 'x'), text);
}

TEST_F(TargetEditor, ETradesTheTextWithTheOutsideEditorAndCutsWhatComesBack)
{
    const std::filesystem::path script = m_Player.Path() / "edit.sh";
    {
        // The inner block closes the stream, so the script is complete on disk before it is made
        // executable and started.
        std::ofstream out(script);
        // Upper-cases the file, then makes it 3,000 characters long when asked to by its text.
        out << "#!/bin/sh\n"
               "tr a-z A-Z < \"$1\" > \"$1.new\" && mv \"$1.new\" \"$1\"\n"
               "if grep -q LONG \"$1\"; then head -c 3000 /dev/zero | tr '\\0' y > \"$1\"; fi\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Names the script as the outside editor. It takes the text file's path as its first argument
    // and changes that file in place.
    setenv("RE_TEXT_EDITOR", script.c_str(), 1);
    CTutorialElement* pText = Make(VK_F3, kSpot);
    ASSERT_NE(nullptr, pText);
    pText->m_Text = "say hello";
    m_Editor.m_bTargetsChanged = 0;
    Chord({'E'}, kSpot);
    EXPECT_STREQ("SAY HELLO", pText->m_Text.c_str());
    EXPECT_EQ(1, m_Editor.m_bTargetsChanged);
    // The script turns this into LONG, finds that word and replaces the file with 3000 y's. What
    // comes back must be cut to exactly the maximum length.
    pText->m_Text = "long";
    Chord({'E'}, kSpot);
    EXPECT_EQ(std::string(static_cast<std::size_t>(kMaxTutorialTextLength), 'y'), pText->m_Text.c_str());
    // The variable belongs to the whole process, so it is removed before other tests run.
    unsetenv("RE_TEXT_EDITOR");
}

TEST_F(TargetEditor, LeavingAsksOnlyAfterAChangeAndTheAnswerDecides)
{
    MessageBoxScript script;
    Chord({'T'}, kSpot);
    EXPECT_FALSE(m_Editor.IsTargetEditorOn()) << "unchanged: no question";
    EXPECT_TRUE(script.Shown().empty());

    struct TCase
    {
        int nAnswer;
        bool bStays;
        bool bTextBoxKept;
    };
    // Cancel keeps the mode and the new text box, No leaves and drops the box, Yes leaves and
    // keeps it.
    const TCase cases[] = {{IDCANCEL, true, true}, {IDNO, false, false}, {IDYES, false, true}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.nAnswer);
        // The check above and the cases themselves can end with the mode off, so it is turned on
        // again when needed.
        if (!m_Editor.IsTargetEditorOn())
            Chord({'T'}, kSpot);
        ASSERT_TRUE(m_Editor.IsTargetEditorOn());
        // Counted afresh in each case, because a box kept by one answer is still there in the
        // next.
        const int nBefore = Elements().GetSize();
        Make(VK_F3, kSpot + D3DXVECTOR2(0.0f, 200.0f));
        script.Answer(c.nAnswer);
        Chord({'T'}, kSpot);
        EXPECT_EQ(c.bStays, m_Editor.IsTargetEditorOn());
        EXPECT_EQ(c.bTextBoxKept ? nBefore + 1 : nBefore, Elements().GetSize());
        if (c.bStays)
        {
            // After Cancel the change is still open. Leaving with No drops it, so the next case
            // starts outside the mode without a leftover box.
            script.Answer(IDNO);
            Chord({'T'}, kSpot);
        }
    }
}

} // namespace
} // namespace editors_test
