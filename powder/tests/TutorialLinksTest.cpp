// Links between the tutorial elements of a round, the questions the game asks of the current round's
// list, and elements leaving the scene's shown list.

#include "powder/Overlays/TutorialFactory.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/tests/TutorialTestSupport.h"

#include <climits>
#include <string>

namespace
{

// Three signs and a tip bubble whose "BarrierIndex" is given: four elements, so 4 is the first index
// outside the round.
std::string ThreeSignsAndABubbleLinkedTo(const std::string& index)
{
    // Signs a, b and c take places 0 to 2 and the bubble takes place 3, which is why the tests
    // look for the link on element 3.
    return "<Round><TutorialElement Text='a'/><TutorialElement Text='b'/><TutorialElement Text='c'/>"
           "<TutorialElement TipTalkBubble='1' AppearType='1' BarrierIndex='" +
           index + "'/></Round>";
}

} // namespace

// Checks both halves of a link: the pointer m_pLinked and the index left in m_nLinkIndex. An index
// that resolves is used up, so "2" gives the element at 2 and kNoTutorialLink. One outside the
// four elements keeps its value beside a null pointer, so "4" leaves 4. "3" is the bubble's own
// place: an element may link to itself.
TEST_F(TutorialTest, OnlyIndexesInsideTheRoundLink)
{
    struct Case
    {
        std::string index;
        // Place of the linked element in the round's list, or -1 when the pointer has to stay
        // null.
        int nLinked;
        int nIndexLeft;
    };
    const Case cases[] = {
        {"2", 2, kNoTutorialLink},
        {"0", 0, kNoTutorialLink},
        {"3", 3, kNoTutorialLink},
        {"4", -1, 4},
        {"5", -1, 5},
        {"-1", -1, kNoTutorialLink},
        {"-2", -1, -2},
        {std::to_string(INT_MIN), -1, INT_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        CGameRound one;
        std::string error;
        // Reading succeeds in each case, even for INT_MIN: an index outside the round is no reason
        // to refuse the element.
        ASSERT_TRUE(ReadInto(one, ThreeSignsAndABubbleLinkedTo(c.index), error)) << error;
        const CTutorialElement& bubble = *one.m_TutorialElements[3];
        // Find is asked only about a real pointer, so the -1 for an unlinked bubble comes from
        // this line and not from a search for null.
        EXPECT_EQ(c.nLinked, bubble.m_pLinked ? one.m_TutorialElements.Find(bubble.m_pLinked) : -1);
        EXPECT_EQ(c.nIndexLeft, bubble.m_nLinkIndex);
    }
}

TEST_F(TutorialTest, AWrittenLinkLinksAgainWhenRead)
{
    ASSERT_TRUE(Read(ThreeSignsAndABubbleLinkedTo("2")));
    // Linking has already reset m_nLinkIndex to kNoTutorialLink, so the 2 in the text has to come
    // from the place of the linked element in the round's list.
    const std::string written = Write(*round);
    EXPECT_NE(std::string::npos, written.find("BarrierIndex=\"2\"")) << written;

    CGameRound again;
    std::string error;
    ASSERT_TRUE(ReadInto(again, written, error)) << error;
    // The link must lead to the second round's own element; the first round still exists, so a
    // pointer into it would differ.
    EXPECT_EQ(again.m_TutorialElements[2], again.m_TutorialElements[3]->m_pLinked);
}

// Covers two links that have no valid index to write: element 3 holds the unresolved 4, and
// element 0 points to an element that is not in the round's list.
TEST_F(TutorialTest, ALinkOutsideTheRoundIsNotWritten)
{
    ASSERT_TRUE(Read(ThreeSignsAndABubbleLinkedTo("4")));
    CTutorialElement stranger;
    At(0).LinkTo(&stranger);
    const std::string written = Write(*round);
    EXPECT_EQ(std::string::npos, written.find("BarrierIndex")) << written;
}

TEST_F(TutorialTest, LinkToReplacesAnUnresolvedIndex)
{
    // 7 lies outside the four elements, so it is still in m_nLinkIndex when LinkTo runs; LinkTo
    // has to clear it as well as set the pointer.
    ASSERT_TRUE(Read(ThreeSignsAndABubbleLinkedTo("7")));
    At(3).LinkTo(&At(1));
    EXPECT_EQ(kNoTutorialLink, At(3).m_nLinkIndex);
    EXPECT_EQ(&At(1), At(3).m_pLinked);
}

TEST_F(TutorialTest, QueriesTakeTheFirstMatchOfTheCurrentRound)
{
    // Places matter here. 1 and 2 are enforcers of the same type and 6 and 7 are bubbles linked to
    // the same enforcer, so a first match can be told from a later one. The tip at 3 is linked to
    // the barrier at 0; the tips at 4 and 5 have no link.
    ASSERT_TRUE(Read("<Round>"
                     "<TutorialElement FlipBarrier='1'/>"
                     "<TutorialElement Enforcer='1' EnforceType='4'/>"
                     "<TutorialElement Enforcer='1' EnforceType='4'/>"
                     "<TutorialElement HUDTipType='2' BarrierIndex='0'/>"
                     "<TutorialElement HUDTipType='6'/>"
                     "<TutorialElement HUDTipType='8'/>"
                     "<TutorialElement TipTalkBubble='1' AppearType='1' BarrierIndex='1'/>"
                     "<TutorialElement TipTalkBubble='1' AppearType='1' BarrierIndex='1'/>"
                     "<TutorialElement SeqTalkBubble='1'/>"
                     "</Round>"));
    EXPECT_EQ(&At(1), FindEnforcer(4));
    EXPECT_EQ(nullptr, FindEnforcer(5));
    EXPECT_EQ(&At(6), FindTipTalkBubbleFor(&At(1)));
    // Enforcer 2 has the same type as enforcer 1, but no bubble links to it: the match is on the
    // element itself, not on its type.
    EXPECT_EQ(nullptr, FindTipTalkBubbleFor(&At(2)));
    // The tip of type 2 comes first in the list but is linked, so it is passed over; of the
    // unlinked types 6 and 8 the earlier one wins.
    EXPECT_EQ(6, GetUnlinkedHUDTipType());

    EXPECT_EQ(0, GetActiveHUDTipType());
    // A linked tip counts as active through the element it is linked to: switching on barrier 0
    // turns the answer from 0 into 2, the type of the tip at 3.
    At(0).m_bActive = 1;
    EXPECT_EQ(2, GetActiveHUDTipType());

    EXPECT_EQ(nullptr, FindActiveTipTalkBubble());
    EXPECT_EQ(nullptr, FindActiveSequencedTalkBubble());
    // Bubble 7 is started and 6 is not, so the query has to pass over an earlier bubble of the
    // right kind. As is an unchecked cast, so the index must match the XML above.
    As<CTipTalkBubble>(7).m_bStarted = 1;
    // A started tip bubble is not a sequenced bubble's answer.
    EXPECT_EQ(nullptr, FindActiveSequencedTalkBubble());
    EXPECT_EQ(&At(7), FindActiveTipTalkBubble());
    As<CSequencedTalkBubble>(8).m_bStarted = 1;
    EXPECT_EQ(&At(8), FindActiveSequencedTalkBubble());

    // The queries reach the elements through the scene's current round; without one they answer
    // null or 0.
    scene->m_pCurrentRound = nullptr;
    EXPECT_EQ(nullptr, FindEnforcer(4));
    EXPECT_EQ(nullptr, FindActiveTipTalkBubble());
    EXPECT_EQ(0, GetUnlinkedHUDTipType());
}

TEST_F(TutorialTest, LeavingTheScreenKeepsTheOthersInOrder)
{
    ASSERT_TRUE(
        Read("<Round><TutorialElement/><TutorialElement/><TutorialElement/><TutorialElement/></Round>"));
    for (int i = 0; i < 4; ++i)
    {
        At(i).m_bActive = 1;
        scene->m_TutorialElements.Add(&At(i));
    }
    // 0, 1, 2, 3 becomes 0, 2, 3. Filling the gap with the last element would give 0, 3, 2 and
    // change the order.
    At(1).Deactivate();
    EXPECT_EQ(0, At(1).IsActive());
    ASSERT_EQ(3, scene->m_TutorialElements.GetSize());
    EXPECT_EQ(&At(2), scene->m_TutorialElements[1]);
    EXPECT_EQ(&At(3), scene->m_TutorialElements[2]);
    // Element 1 is no longer in the list, so a second call must not take out a neighbour.
    At(1).Deactivate();
    EXPECT_EQ(3, scene->m_TutorialElements.GetSize());

    // A deleted element leaves the list too, so the scene never draws a dangling pointer.
    CTutorialElement* pFirst = &At(0);
    // The round's list gives up the pointer before the delete, so the round is not left holding a
    // deleted element.
    round->m_TutorialElements.RemoveAt(0);
    delete pFirst;
    ASSERT_EQ(2, scene->m_TutorialElements.GetSize());
    // The round now starts with the former element 1, so At(1) is the former element 2, the first
    // one still shown.
    EXPECT_EQ(&At(1), scene->m_TutorialElements[0]);
}

TEST(TutorialFactory, EveryKindIsBornWithItsTypeAndDefaults)
{
    for (int nKind = 0; nKind < kTutorialKindCount; ++nKind)
    {
        const std::unique_ptr<CTutorialElement> pElement = CreateTutorialElement(nKind);
        ASSERT_NE(nullptr, pElement);
        EXPECT_EQ(nKind, pElement->m_nKind);
        EXPECT_EQ(kNoTutorialImage, pElement->m_nImageIndex);
        EXPECT_EQ(0xFFFFFFFFu, pElement->m_Color.m_dwColor);
        EXPECT_EQ(1, pElement->IsLevelElement());
    }
    // The valid kinds run from 0 to kTutorialKindCount - 1; the values just outside either end
    // give null instead of an element.
    EXPECT_EQ(nullptr, CreateTutorialElement(-1));
    EXPECT_EQ(nullptr, CreateTutorialElement(kTutorialKindCount));
    const std::unique_ptr<CTutorialElement> pBarrier = CreateTutorialElement(kTutorialFlipBarrier);
    EXPECT_FLOAT_EQ(5.0f, pBarrier->m_fScale);
    EXPECT_STREQ("Press Flip now!", pBarrier->m_Text.c_str());
    const std::unique_ptr<CTutorialElement> pBubble = CreateTutorialElement(kTutorialSequencedTalkBubble);
    EXPECT_EQ(kClosedBubbleFrame, static_cast<CSequencedTalkBubble&>(*pBubble).m_nStartFrame);
    EXPECT_EQ(kNoSequenceId, static_cast<CSequencedTalkBubble&>(*pBubble).m_nSequenceId);
}
