// Tutorial elements through the round file: every kind written and read back, the kind attributes'
// folding, pictures over text, the play-area limits and damaged values refused.

#include "powder/Overlays/TutorialFactory.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Overlays/Tutorials/TutorialText.h"
#include "powder/tests/TutorialTestSupport.h"

#include <string>
#include <vector>

namespace
{

// Creates an element of the kind and gives it to the round, with values that depend on the kind,
// so elements mixed up when reading back do not compare equal. The back pointer to the round is
// set by hand here.
CTutorialElement* AddNew(CGameRound& round, int nKind)
{
    CTutorialElement* pElement = CreateTutorialElement(nKind).release();
    pElement->m_pRound = &round;
    // The third decimal is there to be lost: the file holds two, so kind 0 is written as 100.12.
    pElement->m_vPos = D3DXVECTOR2(100.125f + static_cast<float>(nKind), 200.5f);
    pElement->m_vDir = D3DXVECTOR2(0.5f, -0.25f);
    pElement->m_fScale = 1.5f + static_cast<float>(nKind);
    // The colour its file gives, which the writer writes whatever fade the element shows now.
    pElement->m_FileColor.Set(static_cast<std::uint8_t>(10 + nKind), 20, 30, 40);
    // Set takes alpha first, so kind 0 is written with Alpha 10, Red 20, Green 30 and Blue 40. The
    // shown colour is made equal because the round trip compares m_Color.
    pElement->m_Color = pElement->m_FileColor;
    round.m_TutorialElements.Add(pElement);
    return pElement;
}

// One of each kind with every stored attribute away from its default, a sign with a picture, and the
// HUD tip and tip bubble linked to the barrier and the enforcer.
void FillWithEveryKind(CGameRound& round)
{
    // The text holds an ampersand, quotes and angle brackets, which would break the tag unless the
    // writer escapes them.
    AddNew(round, kTutorialSign)->m_Text = "Jump & \"flip\" <now>";
    auto* pBarrier = static_cast<CTutorialFlipBarrier*>(AddNew(round, kTutorialFlipBarrier));
    pBarrier->m_nBarrierKind = kBarrierForSlammed;
    auto* pEnforcer = static_cast<CTutorialEnforcer*>(AddNew(round, kTutorialEnforcer));
    pEnforcer->m_nEnforceKind = 7;
    pEnforcer->m_Text = "Hold it";
    auto* pBubble = static_cast<CTalkBubble*>(AddNew(round, kTutorialTalkBubble));
    pBubble->m_vFaceOffset = D3DXVECTOR2(30.0f, 40.0f);
    pBubble->m_vTipOffset = D3DXVECTOR2(-5.5f, 6.25f);
    pBubble->m_vTipDir = D3DXVECTOR2(0.0f, -1.0f);
    auto* pSequenced = static_cast<CSequencedTalkBubble*>(AddNew(round, kTutorialSequencedTalkBubble));
    pSequenced->m_nSequenceId = 4;
    pSequenced->m_bPauseWhile = 1;
    pSequenced->m_bStayWhilePlay = 1;
    pSequenced->m_vFaceOffset = D3DXVECTOR2(-20.0f, 15.0f);
    auto* pTip = static_cast<CTipTalkBubble*>(AddNew(round, kTutorialTipTalkBubble));
    pTip->m_nAppearKind = kAppearOnBarrier;
    pTip->m_nSequenceId = 2;
    pTip->m_Text = "Watch the line";
    // The file stores a link as the target's index in the round, here 2 for the enforcer and 1 for
    // the barrier below. Adding elements in another order changes the indices the tests expect.
    pTip->LinkTo(pEnforcer);
    auto* pHUDTip = static_cast<CTutorialHUDTip*>(AddNew(round, kTutorialHUDTip));
    pHUDTip->m_nTipKind = 5;
    pHUDTip->LinkTo(pBarrier);
    // A second sign, since signs are the kind written with a picture. It shares kind 0's position
    // with the first one.
    AddNew(round, kTutorialSign)->m_nImageIndex = 2;
}

// The longest text the format holds does not fit a tag with the sign's other attributes: the writer
// cuts it on a character boundary, so the round reads back.
TEST_F(TutorialTest, ATextTooLongForTheTagIsCutSoTheRoundReadsBack)
{
    CTutorialElement* pSign = AddNew(*round, kTutorialSign);
    // One character short of the limit, then a two-byte character: exactly the permitted number of
    // characters but one byte more, so a cut made by bytes could leave half a character at the
    // end.
    pSign->m_Text = String((std::string(kMaxTutorialTextLength - 1, 'a') + "\xC3\xA9").c_str());
    const std::string written = Write(*round);
    CGameRound again;
    std::string error;
    ASSERT_TRUE(ReadInto(again, written, error)) << error;
    ASSERT_EQ(1, again.m_TutorialElements.GetSize());
    const String& text = again.m_TutorialElements[0]->m_Text;
    // The lower bound catches a writer that throws away far more of the text than the tag
    // requires.
    EXPECT_GT(text.Length(), 1500);
    EXPECT_LT(text.Length(), kMaxTutorialTextLength);
    EXPECT_EQ('a', text.c_str()[text.Length() - 1]) << "never inside a character";
    // Counted in characters, not bytes, on the element that was written: the cut applies to the
    // output alone.
    EXPECT_EQ(kMaxTutorialTextLength, CountCharacters(pSign->m_Text.c_str())) << "the element keeps its text";
}

} // namespace

TEST_F(TutorialTest, EveryKindReadsBackAsWritten)
{
    FillWithEveryKind(*round);
    const std::string written = Write(*round);

    CGameRound again;
    std::string error;
    ASSERT_TRUE(ReadInto(again, written, error)) << error;
    ASSERT_EQ(round->m_TutorialElements.GetSize(), again.m_TutorialElements.GetSize());
    for (int i = 0; i < again.m_TutorialElements.GetSize(); ++i)
    {
        const CTutorialElement& before = *round->m_TutorialElements[i];
        const CTutorialElement& after = *again.m_TutorialElements[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(before.m_nKind, after.m_nKind);
        EXPECT_STREQ(before.m_Text.c_str(), after.m_Text.c_str());
        EXPECT_EQ(before.m_nImageIndex, after.m_nImageIndex);
        EXPECT_EQ(before.m_Color.m_dwColor, after.m_Color.m_dwColor);
        EXPECT_FLOAT_EQ(before.m_fScale, after.m_fScale);
        EXPECT_FLOAT_EQ(before.m_vDir.y, after.m_vDir.y);
        // The two rounds hold different objects, so links are compared by the index of their
        // target, with -1 for no link.
        const int nLinked = before.m_pLinked ? round->m_TutorialElements.Find(before.m_pLinked) : -1;
        EXPECT_EQ(nLinked, after.m_pLinked ? again.m_TutorialElements.Find(after.m_pLinked) : -1);
    }
    // Positions were cut to two decimals by the first write; from then on nothing changes.
    EXPECT_EQ(written, Write(again));
    // Kind 0 started at 100.125. That is why the loop above does not compare positions between the
    // two rounds.
    EXPECT_FLOAT_EQ(100.12f, again.m_TutorialElements[0]->m_vPos.x);
}

TEST_F(TutorialTest, EachKindWritesItsAttributesInOrder)
{
    FillWithEveryKind(*round);
    const std::string written = Write(*round);
    // Pieces of the expected output in file order. Most are just the start or the end of a tag,
    // and two consecutive pieces can belong to the same element, such as the talk bubble's opening
    // and its Alpha of 13, which is 10 plus its kind 3.
    const char* const lines[] = {
        "<TutorialElement Text=\"Jump &amp; &quot;flip&quot; &lt;now&gt;\" PosX=\"100.12\" PosY=\"200.50\" "
        "DirX=\"0.50\" DirY=\"-0.25\" Scale=\"1.50\" Red=\"20\" Green=\"30\" Blue=\"40\" "
        "Alpha=\"10\"></TutorialElement>",
        "<TutorialElement FlipBarrier=\"1\" BarrierType=\"2\" Text=\"Press Flip now!\" PosX=\"101.12\"",
        "<TutorialElement Enforcer=\"1\" EnforceType=\"7\" Text=\"Hold it\" PosX=\"102.12\"",
        "<TutorialElement TalkBubble=\"1\" Text=\"Blah Blah Blah ...",
        "Alpha=\"13\" FaceOffsetX=\"30.00\" FaceOffsetY=\"40.00\" FaceOffsetTipX=\"-5.50\" "
        "FaceOffsetTipY=\"6.25\" BubbleTipDirX=\"0.00\" BubbleTipDirY=\"-1.00\"></TutorialElement>",
        "<TutorialElement SeqTalkBubble=\"1\" Text=",
        "BubbleTipDirY=\"0.00\" SequenceID=\"4\" PauseWhile=\"1\" StayWhilePlay=\"1\"></TutorialElement>",
        "<TutorialElement TipTalkBubble=\"1\" AppearType=\"1\" BarrierIndex=\"2\" Text=\"Watch the line\"",
        "SequenceID=\"2\" PauseWhile=\"0\" StayWhilePlay=\"0\"></TutorialElement>",
        "<TutorialElement BarrierIndex=\"1\" HUDTipType=\"5\" Text=\"\" PosX=\"106.12\"",
        "<TutorialElement ImageID=\"2\" PosX=\"100.12\"",
    };
    std::size_t nFrom = 0;
    for (const char* pszLine : lines)
    {
        // Searching from the previous hit makes the order count: a piece that stands earlier in
        // the file than the one before it is not found.
        const std::size_t nAt = written.find(pszLine, nFrom);
        ASSERT_NE(std::string::npos, nAt) << pszLine << "\nin\n" << written;
        nFrom = nAt;
    }
}

TEST_F(TutorialTest, KindValuesFoldIntoKnownKinds)
{
    struct Case
    {
        const char* attributes;
        int nKind;
        int nValue;
    };
    // Values outside a kind's range are folded, not refused. Barrier types -1 and 3 become the one
    // for any Drobble, HUD tips from 17 up become the fast-forward tip, and negative or too large
    // enforce types become the unknown kind. A missing value has its own result: a barrier without
    // a type is one for bombs.
    const Case cases[] = {
        {"FlipBarrier='1' BarrierType='-1'", kTutorialFlipBarrier, kBarrierForAnyDrobble},
        {"FlipBarrier='1' BarrierType='2'", kTutorialFlipBarrier, kBarrierForSlammed},
        {"FlipBarrier='1' BarrierType='3'", kTutorialFlipBarrier, kBarrierForAnyDrobble},
        {"FlipBarrier='1'", kTutorialFlipBarrier, kBarrierForBombs},
        {"Enforcer='1' EnforceType='99'", kTutorialEnforcer, kUnknownEnforceKind},
        {"Enforcer='1' EnforceType='12'", kTutorialEnforcer, 12},
        {"AirStrikeEnforcer='1' EnforceType='-4'", kTutorialEnforcer, kUnknownEnforceKind},
        {"HUDTipType='16'", kTutorialHUDTip, 16},
        {"HUDTipType='17'", kTutorialHUDTip, kFastForwardHUDTip},
        {"HUDTipType='250'", kTutorialHUDTip, kFastForwardHUDTip},
        {"HUDTipType=''", kTutorialHUDTip, kNoHUDTip},
        {"TipTalkBubble='1'", kTutorialTipTalkBubble, kAppearNever},
        {"TipTalkBubble='1' AppearType='9'", kTutorialTipTalkBubble, 9},
        {"TipTalkBubble='1' AppearType='-1'", kTutorialTipTalkBubble, kAppearNever},
        {"TipTalkBubble='1' AppearType='0'", kTutorialTipTalkBubble, kAppearAtRoundStart},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CGameRound one;
        std::string error;
        ASSERT_TRUE(ReadInto(one, Document(Element(c.attributes)), error)) << error;
        const CTutorialElement& element = *one.m_TutorialElements[0];
        ASSERT_EQ(c.nKind, element.m_nKind);
        int nRead = -100;
        // Each kind keeps its value in a field of its own class. The kind was asserted above, so
        // the casts hold; a case of a fifth kind would need its own branch, as the last one takes
        // the element for a tip bubble.
        if (c.nKind == kTutorialFlipBarrier)
            nRead = static_cast<const CTutorialFlipBarrier&>(element).m_nBarrierKind;
        else if (c.nKind == kTutorialEnforcer)
            nRead = static_cast<const CTutorialEnforcer&>(element).m_nEnforceKind;
        else if (c.nKind == kTutorialHUDTip)
            nRead = static_cast<const CTutorialHUDTip&>(element).m_nTipKind;
        else
            nRead = static_cast<const CTipTalkBubble&>(element).m_nAppearKind;
        EXPECT_EQ(c.nValue, nRead);
    }
}

TEST_F(TutorialTest, MarkersChooseTheClassInTheirOrder)
{
    struct Case
    {
        const char* attributes;
        int nKind;
    };
    // The order of the attributes in the tag does not decide: FlipBarrier wins although it comes
    // second. HUDTipType gives way to both other markers it is paired with, and an element without
    // a marker is a sign.
    const Case cases[] = {
        {"TalkBubble='1' FlipBarrier='1'", kTutorialFlipBarrier},
        {"tipTALKbubble='0' SeqTalkBubble='1'", kTutorialSequencedTalkBubble},
        {"HUDTipType='3' TipTalkBubble='1'", kTutorialTipTalkBubble},
        {"HUDTipType='3' Enforcer='1'", kTutorialEnforcer},
        {"Text='Hi'", kTutorialSign},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CGameRound one;
        std::string error;
        ASSERT_TRUE(ReadInto(one, Document(Element(c.attributes)), error)) << error;
        EXPECT_EQ(c.nKind, one.m_TutorialElements[0]->m_nKind);
    }
}

TEST_F(TutorialTest, APictureReplacesTheText)
{
    // Three elements: a sign with both picture and text, a barrier with both, and a sign whose
    // index of -1 means no picture.
    ASSERT_TRUE(Read(Document(Element("ImageID='3' Text='Hello' PosX='300' PosY='300' DirX='1'") +
                              Element("FlipBarrier='1' ImageID='1' Text='Not this'") +
                              Element("ImageID='-1' Text='Words'"))));
    EXPECT_EQ(3, At(0).m_nImageIndex);
    EXPECT_TRUE(At(0).m_Text.IsEmpty());
    // The barrier loses the text from the file too, but falls back to its own default words rather
    // than to nothing.
    EXPECT_STREQ("Press Flip now!", At(1).m_Text.c_str());
    EXPECT_STREQ("Words", At(2).m_Text.c_str());
    EXPECT_FALSE(At(2).HasImage());

    const std::string written = Write(*round);
    EXPECT_NE(std::string::npos, written.find("<TutorialElement ImageID=\"3\" PosX=\"300.00\"")) << written;
    // Only signs are written with their picture.
    EXPECT_NE(std::string::npos, written.find("BarrierType=\"0\" Text=\"Press Flip now!\"")) << written;
    // The barrier did have a picture index in its source, so finding it here would mean it was
    // written for a kind other than a sign.
    EXPECT_EQ(std::string::npos, written.find("ImageID=\"1\"")) << written;
}

TEST_F(TutorialTest, MissingAttributesTakeTheirDefaults)
{
    // An empty attribute is treated by its type: an empty number, as in Blue and Scale, counts as
    // missing and takes the default, while an empty Text is a value and stays empty.
    ASSERT_TRUE(Read(Document(Element("PosX='500' PosY='300' Red='263' Blue=''") +
                              Element("FlipBarrier='1' Text='' Scale=''"))));
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), At(0).m_vDir);
    EXPECT_FLOAT_EQ(1.0f, At(0).m_fScale);
    // Red 263 keeps its low byte; the rest are opaque white.
    EXPECT_EQ(0xFF07FFFFu, At(0).m_Color.m_dwColor);
    // 263 is 0x107, so the red byte above is 0x07. An element that names no target must also hold
    // the marker for no link.
    EXPECT_EQ(kNoTutorialLink, At(0).m_nLinkIndex);
    EXPECT_TRUE(At(1).m_Text.IsEmpty());
    EXPECT_FLOAT_EQ(1.0f, At(1).m_fScale);
}

TEST_F(TutorialTest, PositionsStayInsideThePlayArea)
{
    scene->m_fLeft = -200.0f;
    scene->m_fRight = 800.0f;
    scene->m_fBottom = 10.0f;
    scene->m_fTop = 600.0f;
    // The last two elements test the bubble's body. At 700 + 400 = 1100 it would pass the right
    // edge at 800, so its x offset becomes 100; at 500 - 900 = -400 it would fall under the bottom
    // at 10, so its y offset becomes -490.
    ASSERT_TRUE(Read(Document(Element("PosX='-5000' PosY='9000'") + Element("PosX='799' PosY='11'") +
                              Element("PosX='300.5' PosY='400.25'") +
                              Element("TalkBubble='1' PosX='700' PosY='500' FaceOffsetX='400' "
                                      "FaceOffsetY='-900' FaceOffsetTipX='400'") +
                              Element("TalkBubble='1' PosX='100' PosY='60' FaceOffsetX='-300' "
                                      "FaceOffsetY='300'"))));
    // Elements keep a margin of 50 inside the edges: -200 + 50 = -150 on the left and 600 - 50 =
    // 550 at the top. The next sign is moved in the same way, from 799 to 750 and from 11 to 60,
    // though it was inside the area.
    EXPECT_EQ(D3DXVECTOR2(-150.0f, 550.0f), At(0).m_vPos);
    EXPECT_EQ(D3DXVECTOR2(750.0f, 60.0f), At(1).m_vPos);
    EXPECT_EQ(D3DXVECTOR2(300.5f, 400.25f), At(2).m_vPos);
    // The body's centre is held to the play area itself; the tip is not limited.
    EXPECT_EQ(D3DXVECTOR2(100.0f, -490.0f), As<CTalkBubble>(3).m_vFaceOffset);
    EXPECT_FLOAT_EQ(400.0f, As<CTalkBubble>(3).m_vTipOffset.x);
    // 100 - 300 = -200 lies exactly on the left edge, which is still allowed, so the offset stays
    // as read.
    EXPECT_EQ(D3DXVECTOR2(-300.0f, 300.0f), As<CTalkBubble>(4).m_vFaceOffset);
}

TEST_F(TutorialTest, ANarrowPlayAreaKeepsSignsAtItsLowEdgePlusTheMargin)
{
    scene->m_fLeft = 0.0f;
    scene->m_fRight = 60.0f;
    ASSERT_TRUE(Read(Document(Element("PosX='30' PosY='100'"))));
    // With a width of 60 the two limits cross: 0 + 50 = 50 on the left and 60 - 50 = 10 on the
    // right. The left one wins, even for a sign that stood at 30.
    EXPECT_FLOAT_EQ(50.0f, At(0).m_vPos.x);
}

TEST_F(TutorialTest, DamagedValuesRefuseTheElement)
{
    struct Case
    {
        std::string attributes;
        const char* reason;
    };
    // The texts are one character over the limit of 2039. The numbers fail in two ways that are
    // reported differently: not a number, which includes a lone minus sign, and too large to hold.
    const Case cases[] = {
        {"Text='" + std::string(2040, 'x') + "'", "Text is longer than 2039 characters"},
        {"TalkBubble='1' Text='" + std::string(2040, 'x') + "'", "Text is longer than 2039 characters"},
        {"PosX='left'", "PosX is not a number"},
        {"FlipBarrier='1' BarrierType='99999999999'", "BarrierType is out of range"},
        {"TipTalkBubble='1' FaceOffsetY='-'", "FaceOffsetY is not a number"},
        {"TipTalkBubble='1' AppearType='x1'", "AppearType is not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // Built as attributes directly: the parser's tag buffer is smaller than the longest text.
        const std::u16string source(c.attributes.begin(), c.attributes.end());
        // The entries point into source instead of copying it, so source has to stay alive and
        // unchanged until the element has been read.
        std::vector<TXMLAttribute> attributes;
        std::size_t nAt = 0;
        while (nAt < source.size())
        {
            // Splits name='value' pairs parted by one space; a value must not contain a quote. For
            // PosX='left' the equals sign is at 4, the value starts at 6 and the closing quote is
            // at 10, which gives a length of 4.
            const std::size_t nEquals = source.find(u'=', nAt);
            const std::size_t nEnd = source.find(u'\'', nEquals + 2);
            attributes.push_back({source.data() + nAt, static_cast<int>(nEquals - nAt),
                                  source.data() + nEquals + 2, static_cast<int>(nEnd - nEquals - 2)});
            // Steps over the closing quote and the space. After the last pair this lands one past
            // the end, which ends the loop.
            nAt = nEnd + 2;
        }
        std::string error;
        // A refused element gives null and puts the reason into error. Searching for the reason
        // leaves room for other words in the message.
        EXPECT_EQ(nullptr,
                  ReadTutorialElement(attributes.data(), static_cast<int>(attributes.size()), error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
    // The longest text the format holds is read whole.
    const std::u16string longest(kMaxTutorialTextLength, u'y');
    // Name and value are passed with explicit lengths, so no terminator is needed.
    const TXMLAttribute text{u"Text", 4, longest.data(), static_cast<int>(longest.size())};
    std::string error;
    const std::unique_ptr<CTutorialElement> pSign = ReadTutorialElement(&text, 1, error);
    ASSERT_NE(nullptr, pSign) << error;
    EXPECT_EQ(kMaxTutorialTextLength, pSign->m_Text.Length());
}

TEST_F(TutorialTest, RunTimeHintsAreNotWritten)
{
    // One bubble for each way of appearing, added in order, so an element's index in the round
    // equals its appear kind. The check with At(nAppear) below relies on that.
    for (int nAppear = 0; nAppear <= kAppearNever; ++nAppear)
        static_cast<CTipTalkBubble*>(AddNew(*round, kTutorialTipTalkBubble))->m_nAppearKind = nAppear;
    const std::string written = Write(*round);
    for (int nAppear = 0; nAppear <= kAppearNever; ++nAppear)
    {
        // The run-time hints form one unbroken range of values. A new kind placed between these
        // two bounds would count as a hint here.
        const bool bHint = nAppear >= kAppearFailOnBombs && nAppear <= kAppearShowMeHow;
        // The closing quote is part of the search, so that kind 1 is not found inside a two-digit
        // kind that begins with 1.
        const std::string attribute = "AppearType=\"" + std::to_string(nAppear) + "\"";
        EXPECT_EQ(bHint, written.find(attribute) == std::string::npos) << attribute;
        // IsLevelElement must agree with the writer: 0 for the hints it leaves out and 1 for the
        // bubbles it writes.
        EXPECT_EQ(bHint ? 0 : 1, At(nAppear).IsLevelElement());
    }
}
