// Reading round files: what a written round reads back as, and the reader's rules for old, odd and
// sloppy files.

#include "powder/Overlays/TutorialElement.h"
#include "powder/tests/RoundFileFixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace round_file_test
{
namespace
{

// A float as it comes back through the writer's "%f", or its "%.2f" for props.
float Through(float fValue, bool bTwoDecimals = false)
{
    // Enough for any finite float: the largest takes a sign, 39 digits, the point and six
    // decimals, 47 characters in all.
    char text[64];
    if (bTwoDecimals)
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(fValue));
    else
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(fValue));
    // Expected values make the same trip as those in the file, print and parse, so the tests can
    // compare floats exactly. For example 0.3333333 comes back as 0.333333, and -4.5678 with two
    // decimals as -4.57.
    return std::strtof(text, nullptr);
}

SpringLoadInfo Spring(int b0, int b1, float fRest)
{
    // The two constants are large enough for six decimals to bring the same float back;
    // 400000.123f, for instance, is held as 400000.125. Small values are the ones that lose digits
    // on the way.
    return {b0, b1, fRest, 400000.123f, 2500.7f};
}

ElementLoadInfo Element(int b0, int b1, int b2)
{
    // The last value has more than six decimals, so it does change in the file and shows whether a
    // check really goes through the text format.
    return {b0, b1, b2, -12.3456789f, 400000.5f, 0.3333333f};
}

// Two powders (3 and 2 balls, the second ball bound to the rail) in one group with a prop and an
// attachment, and two targets.
void FillRound(CGameRound& round, int nRailPosition)
{
    PowderLoadInfo* pFirst = round.m_Powders.AddNew();
    pFirst->m_nIndex = 0;
    pFirst->m_dwColor = 0xFFC81E00u;
    pFirst->m_nColorID = 2;
    pFirst->m_nJellyType = 1;
    pFirst->m_nGroup = 0;
    // The ball count and the six ball arrays run in parallel: each ball adds one entry to each
    // array, bound or not, so that one index fits them all.
    for (int i = 0; i < 3; ++i)
    {
        ++pFirst->m_nBallCount;
        pFirst->m_Radii.Add(2.5f + 0.1234567f * static_cast<float>(i));
        pFirst->m_Positions.Add(D3DXVECTOR2(100.0f / 3.0f + static_cast<float>(i), -7.7777777f));
        // In memory a binding is the line's position in the scene's list, while the file holds the
        // line's name. Just the middle ball is bound, to segment 2, the last of the rail's three.
        pFirst->m_StickyLines.Add(i == 1 ? static_cast<std::uint32_t>(nRailPosition) : kNoStickyLine);
        pFirst->m_StickySegments.Add(i == 1 ? 2u : 0u);
        pFirst->m_StickyParams.Add(i == 1 ? 0.4444444f : 0.0f);
        pFirst->m_StickyK.Add(i == 1 ? 123.456789f : 0.0f);
    }
    pFirst->m_Springs.Add(Spring(0, 1, 10.1f));
    pFirst->m_Springs.Add(Spring(1, 2, 10.2f));
    pFirst->m_Elements.Add(Element(0, 1, 2));
    PowderLoadInfo* pSecond = round.m_Powders.AddNew();
    pSecond->m_nIndex = 1;
    // The same value the reader gives a powder without a ColorID.
    pSecond->m_nColorID = -1;
    pSecond->m_nJellyType = 6;
    pSecond->m_nGroup = 0;
    for (int i = 0; i < 2; ++i)
    {
        ++pSecond->m_nBallCount;
        pSecond->m_Radii.Add(3.0f);
        pSecond->m_Positions.Add(D3DXVECTOR2(50.0f, 60.0f + static_cast<float>(i)));
        pSecond->m_StickyLines.Add(kNoStickyLine);
        pSecond->m_StickySegments.Add(0u);
        pSecond->m_StickyParams.Add(0.0f);
        pSecond->m_StickyK.Add(0.0f);
    }
    // Ball numbers run through the whole round: the first powder has 0 to 2, so the two balls here
    // are 3 and 4.
    pSecond->m_Springs.Add(Spring(3, 4, 1.0f));
    GroupLoadInfo* pGroup = round.m_Groups.AddNew();
    pGroup->m_nIndex = 0;
    pGroup->m_nJellyType = 8;
    pGroup->m_fFaceCenterX = 1.2345678f;
    pGroup->m_fFaceCenterY = -2.5f;
    pGroup->m_fFaceDirectionX = 0.7071068f;
    pGroup->m_fFaceDirectionY = 0.7071068f;
    pGroup->m_Members.Add(0u);
    pGroup->m_Members.Add(1u);
    // Props are written with two decimals, so these values are chosen to change: 1.23456 becomes
    // 1.23 and 9.999 becomes 10.00.
    pGroup->m_Props.Add(PropLoadInfo{3, 5, 1.23456f, -4.5678f, 0.333f, 9.999f});
    AttachmentLoadInfo attachment;
    attachment.Powder0 = 0;
    attachment.Powder1 = 1;
    // Both springs run from a ball of the first powder to one of the second, 0 to 3 and 2 to 4,
    // and each of the elements below takes one ball from the first and two from the second.
    attachment.Springs[0] = Spring(0, 3, 5.5f);
    attachment.Springs[1] = Spring(2, 4, 6.6f);
    attachment.Elements[0] = Element(0, 3, 4);
    attachment.Elements[1] = Element(2, 4, 3);
    pGroup->m_Attachments.Add(attachment);
    CRoundTarget slide;
    // The type the reader gives a Slide element. The radius is left alone here, and the round trip
    // expects it back as FLT_MAX.
    slide.m_nType = 6;
    slide.m_nCount = 2;
    slide.m_fPosX = 12.3456789f;
    slide.m_fPosY = -1.0f;
    round.m_Targets.Add(slide);
    CRoundTarget stunts;
    // A target with no position set, unlike the one above.
    stunts.m_nType = 2;
    stunts.m_nCount = 3;
    round.m_Targets.Add(stunts);
}

void ExpectSpringThrough(const SpringLoadInfo& written, const SpringLoadInfo& read)
{
    EXPECT_EQ(written.Ball0, read.Ball0);
    EXPECT_EQ(written.Ball1, read.Ball1);
    // The written value goes through the text format first; the raw one could differ in the digits
    // the file does not keep.
    EXPECT_EQ(Through(written.RestLen), read.RestLen);
    EXPECT_EQ(Through(written.SpringK), read.SpringK);
    EXPECT_EQ(Through(written.SpringD), read.SpringD);
}

void ExpectElementThrough(const ElementLoadInfo& written, const ElementLoadInfo& read)
{
    EXPECT_EQ(written.Ball0, read.Ball0);
    EXPECT_EQ(written.Ball1, read.Ball1);
    EXPECT_EQ(written.Ball2, read.Ball2);
    EXPECT_EQ(Through(written.RestArea), read.RestArea);
    EXPECT_EQ(Through(written.AreaK), read.AreaK);
    EXPECT_EQ(Through(written.AreaD), read.AreaD);
}

void ExpectPowderThrough(const PowderLoadInfo& written, const PowderLoadInfo& read)
{
    EXPECT_EQ(written.m_nIndex, read.m_nIndex);
    EXPECT_EQ(written.m_dwColor, read.m_dwColor);
    EXPECT_EQ(written.m_nColorID, read.m_nColorID);
    EXPECT_EQ(written.m_nJellyType, read.m_nJellyType);
    EXPECT_EQ(written.m_nGroup, read.m_nGroup);
    // A failed ASSERT leaves this helper but not the test that called it. It is fatal here because
    // the loop indexes both rounds with one count.
    ASSERT_EQ(written.m_nBallCount, read.m_nBallCount);
    // Unbound balls need their place in the sticky arrays too, or the values of a later bound ball
    // would sit at the wrong index.
    ASSERT_EQ(read.m_nBallCount, read.m_StickyK.GetSize());
    for (int i = 0; i < written.m_nBallCount; ++i)
    {
        EXPECT_EQ(Through(written.m_Radii[i]), read.m_Radii[i]);
        EXPECT_EQ(Through(written.m_Positions[i].x), read.m_Positions[i].x);
        EXPECT_EQ(Through(written.m_Positions[i].y), read.m_Positions[i].y);
        EXPECT_EQ(written.m_StickyLines[i], read.m_StickyLines[i]);
        // Without a line the segment, parameter and K have nothing to refer to, so they are not
        // compared.
        if (written.m_StickyLines[i] == kNoStickyLine)
            continue;
        EXPECT_EQ(written.m_StickySegments[i], read.m_StickySegments[i]);
        EXPECT_EQ(Through(written.m_StickyParams[i]), read.m_StickyParams[i]);
        EXPECT_EQ(Through(written.m_StickyK[i]), read.m_StickyK[i]);
    }
    // The sizes must match before the loop indexes the read list with the written one's size.
    ASSERT_EQ(written.m_Springs.GetSize(), read.m_Springs.GetSize());
    for (int i = 0; i < written.m_Springs.GetSize(); ++i)
        ExpectSpringThrough(written.m_Springs[i], read.m_Springs[i]);
    ASSERT_EQ(written.m_Elements.GetSize(), read.m_Elements.GetSize());
    for (int i = 0; i < written.m_Elements.GetSize(); ++i)
        ExpectElementThrough(written.m_Elements[i], read.m_Elements[i]);
}

void ExpectGroupThrough(const GroupLoadInfo& written, const GroupLoadInfo& read)
{
    EXPECT_EQ(written.m_nIndex, read.m_nIndex);
    EXPECT_EQ(written.m_nJellyType, read.m_nJellyType);
    EXPECT_EQ(Through(written.m_fFaceCenterX), read.m_fFaceCenterX);
    EXPECT_EQ(Through(written.m_fFaceCenterY), read.m_fFaceCenterY);
    EXPECT_EQ(Through(written.m_fFaceDirectionX), read.m_fFaceDirectionX);
    EXPECT_EQ(Through(written.m_fFaceDirectionY), read.m_fFaceDirectionY);
    ASSERT_EQ(written.m_Members.GetSize(), read.m_Members.GetSize());
    for (int i = 0; i < written.m_Members.GetSize(); ++i)
        EXPECT_EQ(written.m_Members[i], read.m_Members[i]);
    // FillRound gives the group one prop and one attachment, so the checks below look at index 0
    // alone.
    ASSERT_EQ(1, read.m_Props.GetSize());
    const PropLoadInfo& prop = read.m_Props[0];
    EXPECT_EQ(written.m_Props[0].ID, prop.ID);
    EXPECT_EQ(written.m_Props[0].Flags, prop.Flags);
    // Props use the two-decimal format, unlike the group's face values above.
    EXPECT_EQ(Through(written.m_Props[0].Center_X, true), prop.Center_X);
    EXPECT_EQ(Through(written.m_Props[0].Center_Y, true), prop.Center_Y);
    EXPECT_EQ(Through(written.m_Props[0].DirectionX_X, true), prop.DirectionX_X);
    EXPECT_EQ(Through(written.m_Props[0].DirectionX_Y, true), prop.DirectionX_Y);
    ASSERT_EQ(1, read.m_Attachments.GetSize());
    const AttachmentLoadInfo& attachment = read.m_Attachments[0];
    // The literals are the powder numbers that FillRound puts into the attachment.
    EXPECT_EQ(0, attachment.Powder0);
    EXPECT_EQ(1, attachment.Powder1);
    // An attachment has two springs and two elements, so the slots are compared one by one without
    // a size check.
    for (int s = 0; s < 2; ++s)
    {
        ExpectSpringThrough(written.m_Attachments[0].Springs[s], attachment.Springs[s]);
        ExpectElementThrough(written.m_Attachments[0].Elements[s], attachment.Elements[s]);
    }
}

TEST_F(RoundFileTest, WrittenRoundReadsBackThroughTheFloatFormats)
{
    CGameRound written;
    // The position is looked up, not assumed. The fixture adds another line first, so the rail is
    // at 1, and a reader that fell back to 0 would be noticed.
    FillRound(written, scene->m_LineObjects.Find(scene->FindLineObjectByName(kRailName)));
    // A fraction above one half tells cutting from rounding: 75.9 is written as 75, not 76.
    written.m_fTimeLimit = 75.9f;
    const std::string text = Write(written);
    // The time limit is written in whole seconds, and ball indices are the round-wide numbers.
    EXPECT_NE(std::string::npos, text.find("<Round Seconds=\"75\">"));
    // The second powder's first ball has number 3, because the three balls before it count as
    // well.
    EXPECT_NE(std::string::npos, text.find("<Ball Index=\"3\" PosX=\"50.000000\" PosY=\"60.000000\""));
    // The list position from memory has become the line's name, next to the segment number inside
    // that line.
    EXPECT_NE(std::string::npos, text.find("StickyLineName=\"Rail\" StickyLine_InternalIndex=\"2\""));

    const std::unique_ptr<CGameRound> read = Read(text);
    // The checks below index into the round, so a failed read has to end the test here.
    ASSERT_FALSE(problem.IsSet()) << problem.Describe();
    EXPECT_EQ(75.0f, read->m_fTimeLimit) << "the whole seconds written come back";
    ASSERT_EQ(2, read->m_Powders.GetSize());
    ExpectPowderThrough(written.m_Powders[0], read->m_Powders[0]);
    ExpectPowderThrough(written.m_Powders[1], read->m_Powders[1]);
    ASSERT_EQ(1, read->m_Groups.GetSize());
    ExpectGroupThrough(written.m_Groups[0], read->m_Groups[0]);
    ASSERT_EQ(2, read->m_Targets.GetSize());
    EXPECT_EQ(6, read->m_Targets[0].m_nType);
    EXPECT_EQ(2, read->m_Targets[0].m_nCount);
    EXPECT_EQ(Through(12.3456789f), read->m_Targets[0].m_fPosX);
    // FillRound set no radius, and FLT_MAX is how a target without one reads back.
    EXPECT_EQ(FLT_MAX, read->m_Targets[0].m_fRadius);
    EXPECT_EQ(2, read->m_Targets[1].m_nType);
    EXPECT_EQ(3, read->m_Targets[1].m_nCount);
    // Written once more, the file is the same.
    EXPECT_EQ(Write(*read), Write(*Read(Write(*read))));
}

TEST_F(RoundFileTest, RoundWithoutTargetsHasNoTargetsElement)
{
    CGameRound written;
    // 1 is the rail's position in the fixture's scene, behind the other line.
    FillRound(written, 1);
    // With an empty list the writer is expected to leave the element out, not to write an empty
    // one.
    written.m_Targets.RemoveAll();
    EXPECT_EQ(std::string::npos, Write(written).find("RoundTargets"));
}

// One rule of the reader: its name for the failure message, the file text, and the checks on the
// round. Each text must contain a powder and read without a problem, since ReaderRules asserts
// both before it calls the checks.
struct TReaderCase
{
    const char* pszRule;
    std::string text;
    std::function<void(const CGameRound&)> expect;
};

// Inside a Group this element names a member by the powder's index; it carries no balls of its
// own.
const std::string kMember = "<Powder Index=\"0\"/>\n";

int Jelly(const CGameRound& round)
{
    return round.m_Powders[0].m_nJellyType;
}

std::vector<TReaderCase> ReaderCases()
{
    // Has no Rad, so it also shows the default radius of 1 in the case without jelly attributes.
    const std::string ball = "<Ball PosX=\"1\"/>\n";
    // One powder with a single ball, so the cases can look at index 0. An unknown line name leaves
    // the ball unbound, while a segment number outside the rail's 0 to 2 keeps the binding and
    // ends on the last segment: both 99 and -1 give 2.
    const auto sticky = [](const std::string& attributes)
    { return RoundText("<Powder><Ball " + attributes + "/></Powder>\n"); };
    // The powder after the targets is there for ReaderRules, which refuses a round without one.
    const auto targets = [](const std::string& children)
    { return RoundText("<RoundTargets>" + children + "</RoundTargets>\n" + PowderText(1, 0)); };
    // Needs the extra powder for the same reason as the targets above.
    const auto tutorial = [](const std::string& attributes)
    { return RoundText("<TutorialElement " + attributes + "/>\n" + PowderText(1, 0)); };
    // In the first five cases the old Type decides: 0, 1 and 2 become jelly types 1, 6 and 7. It
    // wins over JellyType whichever comes first, and an empty Type counts as 0, so it gives 1 even
    // beside JellyType 6.
    return {
        {"old Type 0 is a Drobble", RoundText("<Powder Type=\"0\">" + ball + "</Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(1, Jelly(r)); }},
        {"old Type 1 is a bomb", RoundText("<Powder Type=\"1\">" + ball + "</Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(6, Jelly(r)); }},
        {"old Type 2 is a coin", RoundText("<Powder Type=\"2\">" + ball + "</Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(7, Jelly(r)); }},
        {"empty old Type is 0", RoundText("<Powder Type=\"\" JellyType=\"6\">" + ball + "</Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(1, Jelly(r)); }},
        {"Type beats JellyType", RoundText("<Powder JellyType=\"1\" Type=\"2\">" + ball + "</Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(7, Jelly(r)); }},
        {"no jelly attribute is 0", RoundText("<Powder>" + ball + "</Powder>"),
         [](const CGameRound& r)
         {
             // A missing Type is not the same as Type 0, which would give 1 here.
             EXPECT_EQ(0, Jelly(r));
             EXPECT_EQ(-1, r.m_Powders[0].m_nColorID);
             EXPECT_EQ(1.0f, r.m_Powders[0].m_Radii[0]);
         }},
        {"unknown target dropped", targets("<Slide Count=\"2\"/><Jump Count=\"9\"/><Birdy/>"),
         [](const CGameRound& r)
         {
             // Three elements give two targets: the unknown one leaves no gap, and the others keep
             // their order.
             ASSERT_EQ(2, r.m_Targets.GetSize());
             EXPECT_EQ(6, r.m_Targets[0].m_nType);
             EXPECT_EQ(10, r.m_Targets[1].m_nType);
         }},
        {"Count 0, empty, negative, missing, junk read as 1",
         targets("<Slide Count=\"0\"/><Slide Count=\"\"/><Slide Count=\"-4\"/><Slide/><Slide Count=\"x\"/>"
                 "<Slide Count=\"4\"/>"),
         [](const CGameRound& r)
         {
             // A bad count does not drop its target; all six are kept, and the five bad ones fall
             // back to 1.
             ASSERT_EQ(6, r.m_Targets.GetSize());
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(1, r.m_Targets[i].m_nCount) << i;
             EXPECT_EQ(4, r.m_Targets[5].m_nCount);
         }},
        {"names in any case", RoundText("<POWDER jellytype=\"6\"><bAlL posx=\"7.5\" RAD=\"3\"/></POWDER>"),
         [](const CGameRound& r)
         {
             // Element and attribute names are both matched without regard to case, the powder's
             // as well as the ball's.
             EXPECT_EQ(6, Jelly(r));
             EXPECT_EQ(7.5f, r.m_Powders[0].m_Positions[0].x);
             EXPECT_EQ(3.0f, r.m_Powders[0].m_Radii[0]);
         }},
        {"first of equal names", RoundText("<Powder><Ball PosX=\"1\" posx=\"2\"/></Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(1.0f, r.m_Powders[0].m_Positions[0].x); }},
        {"unknown line: unbound", sticky("StickyLineName=\"Nowhere\" StickyLine_InternalIndex=\"1\""),
         [](const CGameRound& r) { EXPECT_EQ(kNoStickyLine, r.m_Powders[0].m_StickyLines[0]); }},
        {"line found in any case",
         sticky("StickyLineName=\"rAIL\" StickyLine_InternalIndex=\"1\" StickyK=\"5\""),
         [](const CGameRound& r)
         {
             // The fixture's other line is at 0, so 1 shows that the name was really matched,
             // despite its different case.
             EXPECT_EQ(1u, r.m_Powders[0].m_StickyLines[0]);
             EXPECT_EQ(1u, r.m_Powders[0].m_StickySegments[0]);
             EXPECT_EQ(5.0f, r.m_Powders[0].m_StickyK[0]);
         }},
        {"segment past the end: the last", sticky("StickyLineName=\"Rail\" StickyLine_InternalIndex=\"99\""),
         [](const CGameRound& r) { EXPECT_EQ(kRailSegments - 1, r.m_Powders[0].m_StickySegments[0]); }},
        {"negative segment: the last", sticky("StickyLineName=\"Rail\" StickyLine_InternalIndex=\"-1\""),
         [](const CGameRound& r) { EXPECT_EQ(kRailSegments - 1, r.m_Powders[0].m_StickySegments[0]); }},
        {"a third attachment Spring replaces the second",
         RoundText(PowderText(2, 0) + PowderText(2, 2) +
                   GroupText(kMember + "<Powder Index=\"1\"/>",
                             "<Attachment Powder0=\"0\" Powder1=\"1\">"
                             "<Spring Ball0=\"0\" Ball1=\"2\" RestLen=\"1\"/><Spring Ball0=\"1\" Ball1=\"3\" "
                             "RestLen=\"2\"/><Spring Ball0=\"0\" Ball1=\"3\" RestLen=\"3\"/>"
                             "<Element Ball0=\"0\" Ball1=\"1\" Ball2=\"2\"/><Element Ball0=\"1\" Ball1=\"2\" "
                             "Ball2=\"3\"/></Attachment>")),
         [](const CGameRound& r)
         {
             // Three springs meet two slots: the first stays, and the third, with rest length 3,
             // takes the place of the second.
             const AttachmentLoadInfo& a = r.m_Groups[0].m_Attachments[0];
             EXPECT_EQ(1.0f, a.Springs[0].RestLen);
             EXPECT_EQ(3.0f, a.Springs[1].RestLen);
             // The second spring started at ball 1, so a 0 here shows that the whole spring was
             // replaced and not just its length.
             EXPECT_EQ(0, a.Springs[1].Ball0);
         }},
        {"a Ball after a closed Powder belongs to it",
         RoundText("<Powder><Ball/></Powder><Ball PosX=\"4\"/>"),
         [](const CGameRound& r) { EXPECT_EQ(2, r.m_Powders[0].m_nBallCount); }},
        {"marker order: FlipBarrier before TalkBubble", tutorial("TalkBubble=\"1\" FlipBarrier=\"1\""),
         [](const CGameRound& r)
         {
             // The kind follows a fixed order of markers, not the order in the text, which is why
             // the cases with two markers put the losing one first. FlipBarrier gives 1,
             // AirStrikeEnforcer 2, TalkBubble 3, a HUD tip 6, and no marker 0. The marker counts
             // by being there: HUDTipType 0 still gives 6.
             ASSERT_EQ(1, r.m_TutorialElements.GetSize());
             EXPECT_EQ(1, r.m_TutorialElements[0]->m_nKind);
             // The element points back at the round that holds it, so it relies on the round
             // staying at its address. Read returns the round by pointer, which keeps that
             // address.
             EXPECT_EQ(&r, r.m_TutorialElements[0]->m_pRound);
         }},
        {"marker order: AirStrikeEnforcer is an enforcer",
         tutorial("HUDTipType=\"3\" AirStrikeEnforcer=\"1\""),
         [](const CGameRound& r) { EXPECT_EQ(2, r.m_TutorialElements[0]->m_nKind); }},
        {"marker order: TalkBubble before SeqTalkBubble", tutorial("SeqTalkBubble=\"1\" TalkBubble=\"1\""),
         [](const CGameRound& r) { EXPECT_EQ(3, r.m_TutorialElements[0]->m_nKind); }},
        {"marker order: HUD tip, else plain", tutorial("HUDTipType=\"0\"") + "",
         [](const CGameRound& r) { EXPECT_EQ(6, r.m_TutorialElements[0]->m_nKind); }},
        {"no marker: plain sign", tutorial("Text=\"Hello\""),
         [](const CGameRound& r) { EXPECT_EQ(0, r.m_TutorialElements[0]->m_nKind); }},
        {"unknown elements and attributes ignored",
         RoundText("<Weather Rain=\"1\"/><Powder Shiny=\"1\"><Ball/><Hat/></Powder>"),
         [](const CGameRound& r) { EXPECT_EQ(1, r.m_Powders[0].m_nBallCount); }},
    };
}

TEST_F(RoundFileTest, ReaderRules)
{
    for (const TReaderCase& test : ReaderCases())
    {
        // Adds the rule's name to any failure in this pass; the checks themselves do not say which
        // text they belong to.
        SCOPED_TRACE(test.pszRule);
        const std::unique_ptr<CGameRound> round = Read(test.text);
        // Sloppy input is not an error: all these texts must read without a problem. Being fatal,
        // a failure here also skips the remaining cases.
        ASSERT_FALSE(problem.IsSet()) << problem.Describe();
        // Many of the checks index the first powder without looking at the list's size.
        ASSERT_FALSE(round->m_Powders.IsEmpty());
        test.expect(*round);
    }
}

} // namespace
} // namespace round_file_test
