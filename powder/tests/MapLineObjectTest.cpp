// LineObject and Trigger elements of a map file: the values each line object gets, where its outline
// goes, its pivot animation and its triggers.

#include "platform/d3dx9/D3DXMatrix.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/LineVisual.h"
#include "powder/tests/LineFilesFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

using line_files_test::LineFiles;
using line_files_test::OutlineText;

namespace
{

// A square of 100 pixels a side, as a point count and x y pairs in picture pixels. Its first
// corner, (100, 100), is the point the tests follow.
const std::string kSquare = OutlineText("4", "100 100 200 100 200 200 100 200");

// Maps a pixel of the 1920 x 1080 picture to level units, where y points up. The last pixel, not
// the picture size, lands on the far edge: x 0 gives 0 and 1919 gives 1920, while y 0 gives 1080
// and 1079 gives 0. Pixel (100, 100) becomes about (100.05, 979.91).
D3DXVECTOR2 PixelToLevel(float x, float y)
{
    return D3DXVECTOR2((x / 1919.0f - 0.5f) * 1920.0f + 960.0f, 540.0f - (y / 1079.0f - 0.5f) * 1080.0f);
}

// Two keys: the pivot rises by a quarter of the layer (270 level units) in one second.
const char kRise[] = "<AnimationSequence AnimationMode=\"2\" NumKeyFrames=\"3\">"
                     "<KeyFrame Time=\"0\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"0.5\" Ty=\"0.5\"/>"
                     "<KeyFrame Time=\"1\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"0.5\" Ty=\"0.25\"/>"
                     "<KeyFrame Time=\"2\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"0.5\" Ty=\"0.5\"/>"
                     "</AnimationSequence>";

// Writes a small map into the fixture's files, loads it with a fresh loader and hands the finished
// line objects to the test.
class MapLines : public LineFiles
{
protected:
    void SetUp() override
    {
        LineFiles::SetUp();
        // The line objects of the tests are named A or B, and each finds its outline under its
        // name followed by 0. Both use the same square, so the expected positions do not depend on
        // the name.
        WriteFile(std::string(kMapFolder) + "A0.XML", kSquare);
        WriteFile(std::string(kMapFolder) + "B0.XML", kSquare);
        WriteFile(std::string(kMapFolder) + "Rise.XML", kRise);
    }

    std::vector<std::unique_ptr<CLineObject>> Load(const std::string& elements)
    {
        WriteMap(elements);
        return Load();
    }

    // The lines are taken out of the loader before it goes out of scope, so the caller owns them.
    // On a failed load the log text is added to the message.
    std::vector<std::unique_ptr<CLineObject>> Load()
    {
        CLineLoader loader;
        EXPECT_EQ(loader.LoadSceneLines(kMapPath, m_Context), 1) << LogText();
        return loader.TakeSceneLines();
    }

    // The one line a map of one LineObject gives.
    std::unique_ptr<CLineObject> LoadOne(const std::string& attributes, const std::string& children = "")
    {
        // Attributes and children are pasted in unchanged, so attribute values must use quotes
        // that keep the XML well formed.
        auto lines = Load("<LineObject Name=\"A\" " + attributes + ">" + children + "</LineObject>\n");
        EXPECT_EQ(lines.size(), 1u);
        // A wrong number of lines is only noted here, since a function that returns a value cannot
        // use ASSERT; callers must check for null before they use the line.
        return lines.empty() ? nullptr : std::move(lines[0]);
    }

    // Shared by every load of one test, so a change such as setting the visual maker holds for the
    // loads after it.
    TLineLoadContext m_Context = Context();
};

// Answers every request with a visual of a fixed texture size.
class CFixedVisual final : public ILineVisual
{
public:
    void SetWorldTransform(const D3DXMATRIX&) override {}
    void SetVideoTime(float) override {}
};

// Stands in for the maker of pictures and videos: it keeps each request for the test to inspect
// and always answers with the same visual, so the line's pointer can be compared by address.
class CFixedVisualMaker final : public ILineVisualMaker
{
public:
    ILineVisual* MakeVisual(CLineObject&, const TLineVisualRequest& request,
                            D3DXVECTOR2* pTextureSize) override
    {
        // The request is copied, so it can still be read after the load has ended.
        m_Requests.push_back(request);
        *pTextureSize = D3DXVECTOR2(200.0f, 100.0f);
        return &m_Visual;
    }
    CFixedVisual m_Visual;
    std::vector<TLineVisualRequest> m_Requests;
};

} // namespace

// Pins the defaults. Most are zero, but the animation speed, AutoStartAnim and MoveVideoWithPivot
// start at 1, and a line without animation is not running even though AutoStartAnim is set.
TEST_F(MapLines, ALineObjectWithoutAttributesIsAPlainFrictionlessLine)
{
    const auto pLine = LoadOne("");
    ASSERT_NE(pLine, nullptr);
    EXPECT_TRUE(pLine->m_Name.EqualsNoCase("A"));
    // One more than the four corners in the outline file.
    EXPECT_EQ(pLine->GetNumPoints(), 5u);
    EXPECT_EQ(pLine->m_fRadius, 1.0f);
    EXPECT_EQ(pLine->m_fSFriction, 0.0f);
    EXPECT_EQ(pLine->m_fDFriction, 0.0f);
    EXPECT_EQ(pLine->m_fHitDamping, 0.0f);
    EXPECT_EQ(pLine->m_bSticky, 0);
    EXPECT_EQ(pLine->m_bSpiky, 0);
    EXPECT_EQ(pLine->m_fAnimSpeed, 1.0f);
    EXPECT_EQ(pLine->m_bAutoStartAnim, 1);
    EXPECT_EQ(pLine->m_bMoveVideoWithPivot, 1);
    EXPECT_EQ(pLine->m_nACAction, kACActionNone);
    EXPECT_EQ(pLine->m_bAnimRunning, 0);
    EXPECT_EQ(pLine->m_pAnimation, nullptr);
    EXPECT_EQ(pLine->m_pVisual, nullptr);
    EXPECT_EQ(pLine->m_Triggers.GetSize(), 0);
    const D3DXVECTOR2 first = PixelToLevel(100.0f, 100.0f);
    EXPECT_NEAR(pLine->m_pPoints[0].x, first.x, 1e-3f);
    EXPECT_NEAR(pLine->m_pPoints[0].y, first.y, 1e-3f);
}

// Each value differs from its default, so an attribute that is not read shows up. The odd
// spellings radius, sfriction and DFRICTION also show that names are matched without case.
TEST_F(MapLines, EveryAttributeReachesItsLineObject)
{
    const auto pLine = LoadOne("radius='4' sfriction='2.5' DFRICTION='0.5' HitDamping='7' Spiky='1' Glue='3' "
                               "Bounce='0.25' Sticky='1' TriggerOnly='1' AnimationSpeed='2' LoopAnim='1' "
                               "AnimateOnce='1' AutoStartAnim='0' MoveVideoWithPivot='0' ACAction='hold'");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_fSFriction, 2.5f);
    EXPECT_EQ(pLine->m_fDFriction, 0.5f);
    EXPECT_EQ(pLine->m_fHitDamping, 7.0f);
    EXPECT_EQ(pLine->m_bSpiky, 1);
    EXPECT_EQ(pLine->m_fGlue, 3.0f);
    EXPECT_EQ(pLine->m_fBounce, 0.25f);
    EXPECT_EQ(pLine->m_bSticky, 1);
    EXPECT_EQ(pLine->m_bTriggerOnly, 1);
    EXPECT_EQ(pLine->m_fAnimSpeed, 2.0f);
    EXPECT_EQ(pLine->m_bLoopAnim, 1);
    EXPECT_EQ(pLine->m_bAnimateOnce, 1);
    EXPECT_EQ(pLine->m_bAutoStartAnim, 0);
    EXPECT_EQ(pLine->m_bMoveVideoWithPivot, 0);
    EXPECT_EQ(pLine->m_nACAction, kACActionHold);
    EXPECT_EQ(pLine->m_fRadius, 1.0f) << "the outline sets the radius";
}

// An empty value is not always zero: the friction becomes 0, but the speed, AutoStartAnim and
// MoveVideoWithPivot become 1, as if the attributes were absent.
TEST_F(MapLines, EmptyValuesTakeTheirEmptyValue)
{
    const auto pLine =
        LoadOne("SFriction='' AnimationSpeed='' AutoStartAnim='' MoveVideoWithPivot='' ACAction='' "
                "Animated='1' LoopAnim='' AnimateOnce='1'");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_fSFriction, 0.0f);
    EXPECT_EQ(pLine->m_fAnimSpeed, 1.0f);
    EXPECT_EQ(pLine->m_bAutoStartAnim, 1);
    EXPECT_EQ(pLine->m_bMoveVideoWithPivot, 1);
    EXPECT_EQ(pLine->m_nACAction, kACActionNone);
    EXPECT_EQ(pLine->m_bAnimateOnce, 0) << "AnimateOnce counts only on a looping line";
    // Animated='1' together with the empty AutoStartAnim, which counts as 1, sets the line
    // running.
    EXPECT_EQ(pLine->m_bAnimRunning, 1);
}

// The mere presence of Slide counts, whatever its value: even an empty one or '0' clears both
// frictions, the hit damping and stickiness, although the same element sets them.
TEST_F(MapLines, ASlideHoldsNothingWhateverElseItSays)
{
    for (const char* pszSlide : {"Slide=''", "slide='0'", "SLIDE='yes'"})
    {
        SCOPED_TRACE(pszSlide);
        const auto pLine = LoadOne(std::string(pszSlide) +
                                   " SFriction='5' DFriction='2' HitDamping='3' Sticky='1' Glue='4'");
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->m_fSFriction, 0.0f);
        EXPECT_EQ(pLine->m_fDFriction, 0.0f);
        EXPECT_EQ(pLine->m_fHitDamping, 0.0f);
        EXPECT_EQ(pLine->m_bSticky, 0);
        EXPECT_EQ(pLine->m_fGlue, 4.0f) << "glue is not a friction";
    }
}

// A word that is not known, such as Press, gives no action and does not stop the line from
// loading.
TEST_F(MapLines, ACActionWordsAreComparedWithoutCase)
{
    const struct
    {
        const char* pszValue;
        int nAction;
    } cases[] = {{"Toggle", kACActionToggle},
                 {"TOGGLE", kACActionToggle},
                 {"hold", kACActionHold},
                 {"Press", kACActionNone}};
    for (const auto& c : cases)
    {
        const auto pLine = LoadOne(std::string("ACAction='") + c.pszValue + "'");
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->m_nACAction, c.nAction) << c.pszValue;
    }
}

// Only triggers inside a LineObject are kept, in file order; the two strays at map level reach
// neither line. Element and attribute names are matched without case, and a target may be named
// before its own element appears, as B is here.
TEST_F(MapLines, TriggersBelongToTheirLineObject)
{
    const auto lines = Load("<Trigger Name='Stray' Action='Start'/>\n"
                            "<LineObject Name='A'>"
                            "<trigger Name='B' Action='start' MinSize='0' StillOnly=''/>"
                            "<TRIGGER name='B' action='STOP' minsize='3'/>"
                            "<Trigger Name='A' Action='Toggle' MinSize='-2'/>"
                            "<Trigger Name='A' Action='Jump'/>"
                            "</LineObject>\n"
                            "<Trigger Name='Stray' Action='Stop'/>\n"
                            "<LineObject Name='B'/>\n");
    ASSERT_EQ(lines.size(), 2u);
    const DynArray<TriggerAction>& triggers = lines[0]->m_Triggers;
    ASSERT_EQ(triggers.GetSize(), 4);
    const struct
    {
        const char* pszTarget;
        int nAction;
        int nMinSize;
        // MinSize is never below 1: '0', '-2' and a missing value all give 1, while '3' stays 3.
        // An empty StillOnly counts as set, a missing one as not set. The unknown action Jump
        // keeps its trigger, but with no action.
        int bStillOnly;
    } expected[] = {{"B", TriggerAction::kActionStart, 1, 1},
                    {"B", TriggerAction::kActionStop, 3, 0},
                    {"A", TriggerAction::kActionToggle, 1, 0},
                    {"A", TriggerAction::kActionNone, 1, 0}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_TRUE(triggers[k].m_TargetName.EqualsNoCase(expected[k].pszTarget));
        EXPECT_EQ(triggers[k].m_nAction, expected[k].nAction);
        EXPECT_EQ(triggers[k].m_nMinSize, expected[k].nMinSize);
        EXPECT_EQ(triggers[k].m_bStillOnly, expected[k].bStillOnly);
        // The earliest possible time, so a trigger that has not fired cannot be taken for one that
        // fired at time 0.
        EXPECT_EQ(triggers[k].m_fLastFireTime, -FLT_MAX);
        // After loading, the target is known by name only; no pointer to the line object is set
        // yet.
        EXPECT_EQ(triggers[k].m_pTriggerObj, nullptr);
    }
    EXPECT_EQ(lines[1]->m_Triggers.GetSize(), 0);
}

TEST_F(MapLines, AnOutlinePlacedByItsCentreMovesWithIt)
{
    // Without a visual texture the outline is placed against the 1920 x 1080 picture.
    auto pLine = LoadOne("HCenter='1060' VCenter='590'");
    ASSERT_NE(pLine, nullptr);
    // The centre moves from (960, 540) to (1060, 590), so each pixel of the outline shifts by
    // (100, 50) and the first corner goes from (100, 100) to (200, 150).
    D3DXVECTOR2 expected = PixelToLevel(100.0f + 100.0f, 100.0f + 50.0f);
    EXPECT_NEAR(pLine->m_pPoints[0].x, expected.x, 1e-3f);
    EXPECT_NEAR(pLine->m_pPoints[0].y, expected.y, 1e-3f);

    // With a visual, against its texture.
    CFixedVisualMaker maker;
    m_Context.m_pVisualMaker = &maker;
    pLine = LoadOne("Visual='Gate.png' LoopAnim='1' HCenter='400' VCenter='300'");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_pVisual, &maker.m_Visual);
    ASSERT_EQ(maker.m_Requests.size(), 1u);
    EXPECT_TRUE(maker.m_Requests[0].m_Name.EqualsNoCase("Gate.png"));
    EXPECT_TRUE(maker.m_Requests[0].m_MapFolder.EqualsNoCase(kMapFolder));
    EXPECT_TRUE(maker.m_Requests[0].m_bLoop);
    EXPECT_EQ(maker.m_Requests[0].m_fHCenter, 400.0f);
    // The 200 x 100 texture centred on (400, 300) has its top left corner at (300, 250). Outline
    // pixels count from there, so the first corner lands on (400, 350).
    expected = PixelToLevel(100.0f + 400.0f - 100.0f, 100.0f + 300.0f - 50.0f);
    EXPECT_NEAR(pLine->m_pPoints[0].x, expected.x, 1e-3f);
    EXPECT_NEAR(pLine->m_pPoints[0].y, expected.y, 1e-3f);

    // A video of the third-party format, and a visual centred by its pixels, share the picture's frame.
    for (const char* pszAttributes : {"Visual='Gate.BIK' HCenter='400' VCenter='300'", "Visual='Gate.png'"})
    {
        pLine = LoadOne(pszAttributes);
        ASSERT_NE(pLine, nullptr);
        // The outline stays at its file pixels in both cases: the .BIK name makes the given centre
        // irrelevant to it, and the other element gives no centre.
        expected = PixelToLevel(100.0f, 100.0f);
        EXPECT_NEAR(pLine->m_pPoints[0].x, expected.x, 1e-3f) << pszAttributes;
        EXPECT_NEAR(pLine->m_pPoints[0].y, expected.y, 1e-3f) << pszAttributes;
    }
}

// A collision bitmap is found either in the shared Textures folder or in the map's own folder.
// Only Lost.png is in neither, so exactly one box appears, and its line is still built like the
// others.
TEST_F(MapLines, AMissingCollisionBitmapIsShownAndTheLineIsStillBuilt)
{
    // The content is no real picture; the test needs only that the file exists.
    WriteFile("Textures/Shared.png", "picture");
    WriteFile(std::string(kMapFolder) + "Own.png", "picture");
    const auto lines =
        Load("<LineObject Name='A' Collision='Shared.png'/><LineObject Name='A' Collision='Own.png'/>"
             "<LineObject Name='B' Collision='Lost.png'/>");
    EXPECT_EQ(lines.size(), 3u);
    ASSERT_EQ(m_ErrorBoxes.size(), 1u);
    EXPECT_EQ(m_ErrorBoxes[0], "Collision Bitmap Lost.png not found");
}

// PivotAnimation alone makes a line animated, but it runs from the start only with Animated='1'
// and without AutoStartAnim='0'. The clock is at 0 in every case.
TEST_F(MapLines, AnAnimatedLineStartsAtOnceUnlessToldToWait)
{
    const struct
    {
        const char* pszAttributes;
        int bRunning;
    } cases[] = {{"Animated='1'", 1}, {"Animated='1' AutoStartAnim='0'", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszAttributes);
        const auto pLine = LoadOne(std::string("PivotAnimation='Rise' ") + c.pszAttributes);
        ASSERT_NE(pLine, nullptr);
        ASSERT_NE(pLine->m_pAnimation, nullptr);
        EXPECT_EQ(pLine->m_bAnimated, 1);
        EXPECT_EQ(pLine->m_bAnimRunning, c.bRunning);
        EXPECT_EQ(pLine->m_fAnimTime, 0.0f);
        const float y0 = pLine->m_pPoints[0].y;
        // Sixty steps make one second, the moment of the highest key. The pivot has then risen by
        // about 270 units, so the 200 asked for below leaves room for rounding; a line that is not
        // running must not move at all.
        for (int step = 0; step < 60; ++step)
            pLine->UpdateAnimation(1.0f / 60.0f, nullptr);
        if (c.bRunning)
            EXPECT_GT(pLine->m_pPoints[0].y, y0 + 200.0f);
        else
            EXPECT_EQ(pLine->m_pPoints[0].y, y0);
    }
}

// LoopAnim selects looping play and its absence a single run. A stop frame ends even a looping
// animation, and a number that is no key is logged without spoiling the valid ones.
TEST_F(MapLines, LoopAnimChoosesThePlayModeAndStopFramesStopTheLine)
{
    auto pLine = LoadOne("PivotAnimation='Rise' Animated='1' LoopAnim='1'");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_pAnimation->GetPlayMode(), IAnimationSequence::kPlayLoop);

    pLine = LoadOne("PivotAnimation='Rise' Animated='1'");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->m_pAnimation->GetPlayMode(), IAnimationSequence::kPlayOnce);

    // Key 1 (at one second, the top) stops the line once the clock passes it.
    pLine = LoadOne("PivotAnimation='Rise' Animated='1' LoopAnim='1' AnimationStopFrames=' 1  7 '");
    ASSERT_NE(pLine, nullptr);
    int nSteps = 0;
    // Ten seconds of steps at most, so a line that misses its stop frame fails the check below
    // instead of looping forever.
    while (pLine->m_bAnimRunning && nSteps < 600)
    {
        pLine->UpdateAnimation(1.0f / 60.0f, nullptr);
        ++nSteps;
    }
    EXPECT_EQ(pLine->m_bAnimRunning, 0);
    // The clock moves in steps of 1/60 second and may stop slightly past the key; 0.05 allows
    // about three steps.
    EXPECT_NEAR(pLine->m_fAnimTime, 1.0f, 0.05f);
    // The sequence has keys 0 to 2, so 7 is reported. The extra spaces in the list do no harm.
    EXPECT_NE(LogText().find("stop frame 7 is not a key"), std::string::npos) << LogText();
}
