// Text objects on the null device: where SetPosition puts the corners, how texts are taken and cut,
// the pool's limit, the printer, and the contents drawn.

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"
#include "testkit/graphics/RecordingGameServices.h"
#include "testkit/graphics/RecordingLayerVideo.h"
#include "testkit/graphics/RecordingTextServices.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using font_test::FontTest;
using font_test::kSmallLineHeight;

// CTextObject's own operator new returns null once its pool is full. An OwnedText may therefore be
// empty, and unique_ptr does not call the deleter for a null pointer.
struct DeleteTextObject
{
    void operator()(CTextObject* object) const { delete object; }
};
using OwnedText = std::unique_ptr<CTextObject, DeleteTextObject>;

// A clip of a given kind that does nothing but note what is asked of it.
class NotedVideo final : public CVideoWrapper
{
public:
    // The journal must outlive the clip, because the destructor still writes "deleted" to it. The
    // tests use that entry to tell who destroyed a clip.
    NotedVideo(std::uint32_t kind, int alpha, std::vector<std::string>* pJournal)
        : m_nAlpha(alpha), m_pJournal(pJournal)
    {
        // The kind goes into the type code, by which a text object picks its technique: in the
        // tests 1 leads to the ZVD techniques and 0 to the Bink ones. The size of 96 x 54 is what
        // the object's text box must take over.
        m_nTypeCode = kind;
        m_nWidth = 96;
        m_nHeight = 54;
    }
    ~NotedVideo() override { m_pJournal->push_back("deleted"); }
    int OnResetDevice() override { return 1; }
    void OnLostDevice() override {}
    int RecreateTextures() override { return 1; }
    int CreateTextures() override { return 1; }
    void Render(const RECT*, float) override {}
    int Open(const String&, const String&, int, int) override { return 1; }
    int Preload(const String&, const String&) override { return 1; }
    void CreateInstance(CVideoWrapper*, int) override {}
    int Update(int advance) override
    {
        m_pJournal->push_back("Update " + std::to_string(advance));
        return 1;
    }
    void WaitForDecode(int) override {}
    void Reserved12() override {}
    void Reserved13() override {}
    int DecodeFrame(int) override { return 1; }
    void BindTextures(CBaseEffect*) override { m_pJournal->push_back("BindTextures"); }
    int HasAlpha() override { return m_nAlpha; }
    int SetPlayMode(std::uint32_t mode) override
    {
        m_pJournal->push_back("SetPlayMode " + std::to_string(mode));
        // Passed on to the base class after noting, so the clip's own play mode changes as it
        // would without the journal.
        return CVideoWrapper::SetPlayMode(mode);
    }
    int Pause() override
    {
        m_pJournal->push_back("Pause");
        return 1;
    }

private:
    int m_nAlpha;
    std::vector<std::string>* m_pJournal;
};

// Gives the tests a device, a 64 x 32 card texture and services they can steer. Text objects take
// their shared target, viewport, video folder and video effect from m_Text, and the running time
// and new clips from m_Game, so a test sets those members before it makes or draws the object that
// depends on them.
class TextObjectTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        WriteTexture("Data/Textures/Card.dds", 64, 32, 0xFFFFFFFFu);
        ASSERT_EQ(1, m_Device->LoadTexture("Card.dds", &m_pCard, 0, D3DFMT_UNKNOWN));
    }
    void TearDown() override
    {
        // The pointer is cleared before the target behind it is destroyed. Target, card and effect
        // are all let go before the base class takes the device down.
        m_Text.target = nullptr;
        m_pSharedTarget.reset();
        ReleaseTextureHandle(&m_pCard);
        if (m_pVideoEffect)
            m_pVideoEffect->Release();
        FontTest::TearDown();
    }

    // A text object showing the 64 x 32 card, with one card pixel half a hundredth of the screen.
    OwnedText CardObject(DWORD flags)
    {
        // At scale 0.01 the half axes are 64 * 0.01 = 0.64 and 32 * 0.01 = 0.32, so a card pixel
        // is 0.02 units wide and high. The corners are not placed until the test calls
        // SetPosition.
        OwnedText object(new CTextObject());
        object->SetImage(m_pCard);
        object->m_fScale = 0.01f;
        object->SetFlags(flags);
        return object;
    }
    CBaseEffect* VideoEffect()
    {
        // Loaded on first use and then shared. The fixture keeps the one reference and releases it
        // in TearDown, so callers do not release what they get.
        if (!m_pVideoEffect)
            m_pVideoEffect = m_Device->GetEffect("DivXVideo.fx");
        return m_pVideoEffect;
    }

    // A target of the size that the text objects made from here on share.
    CBaseRenderTarget& ShareTarget(UINT width, UINT height)
    {
        // The fixture owns the target and m_Text merely points at it. A second call would destroy
        // the target that earlier objects were given, so call it once per test, before making the
        // objects.
        m_pSharedTarget = std::make_unique<CBaseRenderTarget>();
        m_pSharedTarget->Create(width, height, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
        m_Text.target = m_pSharedTarget.get();
        return *m_pSharedTarget;
    }

    // A text of the font drawn through the shared target with the plain overlay, without flags.
    static OwnedText SharedTargetText(int font, const char* pszText)
    {
        OwnedText object(new CTextObject());
        // The object takes the shared target here, so ShareTarget has to come first. Clearing the
        // flags afterwards drops the default centring and puts the position at the quad's top-left
        // corner.
        object->SetFontWithSharedTarget(20, 1, font);
        EXPECT_EQ(1, object->SetEffectByName("BasicTextOverlay.fx"));
        object->SetFlags(0);
        object->SetText(pszText);
        return object;
    }

    testkit::RecordingGameServices m_Game;
    testkit::RecordingTextServices m_Text;
    std::unique_ptr<CBaseRenderTarget> m_pSharedTarget;
    CTextureHandle* m_pCard = nullptr;
    CBaseEffect* m_pVideoEffect = nullptr;
};

// The tolerance takes up float rounding in the expected sums. Where corners have to match exactly,
// the tests compare the lists from CpuCorners and UploadedCorners instead.
void ExpectCorner(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f);
    EXPECT_NEAR(expected.y, actual.y, 1e-6f);
    EXPECT_NEAR(expected.z, actual.z, 1e-6f);
}

TEST_F(TextObjectTest, CornersFollowTheAlignmentFlagsAndMirrorsSwapThemInPlace)
{
    // Half axes of the 64 x 32 card at scale 0.01: X = (0.64, 0), Y = (0, 0.32).
    struct TCase
    {
        DWORD flags;
        float corners[4][2]; // multiples of X and Y from the position
    };
    // Corners run bottom left, bottom right, top right, top left. 0x400 centres the quad along X
    // and 0x1000 along Y; without them it extends right of and below the position. The mirror
    // flags negate an axis: with flags 0 and both mirrors, corner 0 goes from (0, -2) to (0, 2)
    // and the quad lies up and left of the position.
    const TCase cases[] = {
        {0x1400, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
        {0x400, {{-1, -2}, {1, -2}, {1, 0}, {-1, 0}}},
        {0x1000, {{0, -1}, {2, -1}, {2, 1}, {0, 1}}},
        {0, {{0, -2}, {2, -2}, {2, 0}, {0, 0}}},
        {0x1400 | 0x10000, {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}}},
        {0x1400 | 0x20000, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}},
        {0 | 0x10000 | 0x20000, {{0, 2}, {-2, 2}, {-2, 0}, {0, 0}}},
    };
    const D3DXVECTOR3 p(0.25f, -0.5f, 0.0f);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        OwnedText object = CardObject(c.flags);
        object->SetPosition(p, nullptr);
        EXPECT_TRUE(object->AreVerticesChanged());
        // For flags 0x400, corner 0 is (0.25 - 0.64, -0.5 - 2 * 0.32) = (-0.39, -1.14).
        for (int i = 0; i < 4; ++i)
            ExpectCorner(D3DXVECTOR3(p.x + 0.64f * c.corners[i][0], p.y + 0.32f * c.corners[i][1], 0.0f),
                         object->GetCorner(i));
    }
    // A new object is centred both ways.
    OwnedText fresh(new CTextObject());
    EXPECT_EQ(0x1400u, fresh->GetFlags());
}

TEST_F(TextObjectTest, DirectionStretchAspectZoomClipAndYawShapeTheQuad)
{
    OwnedText object = CardObject(0x1400);
    const D3DXVECTOR3 up(0.0f, 1.0f, 5.0f);
    object->SetPosition(D3DXVECTOR3(0, 0, 0), &up);
    EXPECT_FLOAT_EQ(0.0f, object->m_vDirection.z) << "the direction keeps to the screen plane";
    // With the text running upwards, its X half axis is (0, 0.64) and its Y half axis (-0.32, 0).
    // Corner 0 is minus both, (0.32, -0.64), and corner 1 is X minus Y, (0.32, 0.64).
    ExpectCorner(D3DXVECTOR3(0.32f, -0.64f, 0), object->GetCorner(0));
    ExpectCorner(D3DXVECTOR3(0.32f, 0.64f, 0), object->GetCorner(1));

    const D3DXVECTOR3 right(1.0f, 0.0f, 0.0f);
    object->m_fStretchX = 2.0f;
    object->m_bAspectCorrect = 1;
    m_Text.viewport = D3DVIEWPORT9{0, 0, 1600, 800, 0.0f, 1.0f};
    object->SetPosition(D3DXVECTOR3(0, 0, 0), &right);
    // The stretch doubles the half width to 1.28 and the pixel width from 0.02 to 0.04, and leaves
    // the height alone. For this horizontal text the 2:1 viewport with aspect correction adds no
    // further factor.
    ExpectCorner(D3DXVECTOR3(-1.28f, -0.32f, 0), object->GetCorner(0));
    EXPECT_FLOAT_EQ(0.04f, object->GetUnitsPerPixelX());
    EXPECT_FLOAT_EQ(0.02f, object->GetUnitsPerPixelY());
    object->m_fStretchX = 1.0f;
    object->m_bAspectCorrect = 0;

    // Zoom scales both half axes, to 1.28 and 0.64, around a position that stays where it is.
    object->m_fZoom = 2.0f;
    object->SetPosition(D3DXVECTOR3(0.1f, 0.1f, 0), nullptr);
    ExpectCorner(D3DXVECTOR3(0.1f - 1.28f, 0.1f - 0.64f, 0), object->GetCorner(0));
    object->m_fZoom = 1.0f;

    // Clamped corners squeeze the quad instead of cutting it.
    object->SetClipRect(D3DXVECTOR2(-0.5f, -0.2f), D3DXVECTOR2(0.5f, 0.2f));
    // Unclipped, the quad would span -0.34 to 0.94 across and -0.32 to 0.32 up. The right side is
    // pulled in to 0.5 and top and bottom to 0.2, while the left side is inside the clip and
    // stays.
    object->SetPosition(D3DXVECTOR3(0.3f, 0, 0), nullptr);
    ExpectCorner(D3DXVECTOR3(-0.34f, -0.2f, 0), object->GetCorner(0));
    ExpectCorner(D3DXVECTOR3(0.5f, 0.2f, 0), object->GetCorner(2));
    // Limits this wide switch the clamping off again; the yaw cases below reuse the same object.
    object->SetClipRect(D3DXVECTOR2(-FLT_MAX, -FLT_MAX), D3DXVECTOR2(FLT_MAX, FLT_MAX));

    struct TYaw
    {
        float yaw;
        float x1;
        float z1;
    };
    // A yaw of a millionth either way must leave the quad flat within the tolerance. At 0.5 the
    // right edge shortens to 0.64 * cos 0.5, about 0.562, and its depth is that shortened x times
    // sin 0.5, about 0.269.
    const TYaw yaws[] = {{0.000001f, 0.64f, 0.0f},
                         {-0.000001f, 0.64f, 0.0f},
                         {0.5f, 0.64f * std::cos(0.5f), 0.64f * std::cos(0.5f) * std::sin(0.5f)}};
    for (const TYaw& y : yaws)
    {
        SCOPED_TRACE(y.yaw);
        object->m_fYaw = y.yaw;
        object->SetPosition(D3DXVECTOR3(0, 0, 0), nullptr);
        ExpectCorner(D3DXVECTOR3(y.x1, -0.32f, y.z1), object->GetCorner(1));
    }
}

// The corners the quad's vertex buffer holds.
std::vector<float> UploadedCorners(const CTextObject& object)
{
    std::vector<float> out;
    for (const TRenderVertex& v : graphics_test::ReadUploadedVertices(object, 4))
        out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

// Same flat x, y, z layout as UploadedCorners, so the two lists can be compared as a whole and
// without a tolerance.
std::vector<float> CpuCorners(const CTextObject& object)
{
    std::vector<float> out;
    for (int i = 0; i < 4; ++i)
    {
        const D3DXVECTOR3 c = object.GetCorner(i);
        out.insert(out.end(), {c.x, c.y, c.z});
    }
    return out;
}

TEST_F(TextObjectTest, AQuadMovedStepByStepLandsWhereOnePlacementPutsItAndOnlyChangesAreUploaded)
{
    // Shapes a layer tree moves every step; the moved quad must hold, bit for bit, the corners of a
    // quad placed there at once, and its buffer what it holds.
    struct TShape
    {
        DWORD flags;
        float scale;
        float stretch;
        D3DXVECTOR3 direction;
    };
    // The scales and stretches vary so that rounding differs between shapes, and the directions
    // cover horizontal, slanted (0.6, 0.8 has length 1) and straight down.
    const TShape shapes[] = {{0x1400, 0.01f, 1.0f, {1.0f, 0.0f, 0.0f}},
                             {0x0, 0.0123f, 0.5625f, {1.0f, 0.0f, 0.0f}},
                             {0x1400 | 0x10000, 0.007f, 1.0f, {0.6f, 0.8f, 0.0f}},
                             {0x400 | 0x20000, 0.011f, 2.0f, {0.0f, -1.0f, 0.0f}}};
    for (const TShape& shape : shapes)
    {
        SCOPED_TRACE(shape.flags);
        OwnedText moved = CardObject(shape.flags);
        OwnedText placed = CardObject(shape.flags);
        for (CTextObject* object : {moved.get(), placed.get()})
        {
            object->m_fScale = shape.scale;
            object->m_fStretchX = shape.stretch;
        }
        D3DXVECTOR3 position(-0.3f, 0.2f, 0.0f);
        moved->SetPosition(position, &shape.direction);
        // The step sizes have no exact binary form, so corners that were moved by adding each step
        // to the last corners could drift away over 50 moves. The exact comparison below would
        // show that.
        for (int step = 0; step < 50; ++step)
        {
            position.x += 0.0137f;
            position.y -= 0.0071f;
            // A null direction keeps the one given before the loop; the placed quad gets the same
            // direction in its single call.
            moved->SetPosition(position, nullptr);
            ASSERT_TRUE(moved->AreVerticesChanged());
            // Uploading clears the changed mark, so the check in the next step sees that step's
            // move and not an old mark.
            moved->UploadChangedVertices();
        }
        placed->SetPosition(position, &shape.direction);
        EXPECT_EQ(CpuCorners(*placed), CpuCorners(*moved));
        EXPECT_EQ(CpuCorners(*moved), UploadedCorners(*moved));

        // Placed again where it is, or given its colour again, it has nothing new to upload.
        moved->SetPosition(position, nullptr);
        // Opaque white is the colour the object already has, so neither call changes a vertex.
        // Half alpha, just below, does.
        moved->SetColor(0xFFFFFFFFu);
        EXPECT_FALSE(moved->AreVerticesChanged());
        moved->SetColor(0x80FFFFFFu);
        EXPECT_TRUE(moved->AreVerticesChanged());
        moved->UploadChangedVertices();
        // The exclusive or turns the X mirror on for shapes without it and off for a shape that
        // has it, so the corners change while the position stays the same.
        moved->SetFlags(shape.flags ^ kTextMirrorX);
        moved->SetPosition(position, nullptr);
        EXPECT_TRUE(moved->AreVerticesChanged()) << "a mirrored quad swaps its corners in place";
        moved->UploadChangedVertices();
        EXPECT_EQ(CpuCorners(*moved), UploadedCorners(*moved));
    }
}

TEST_F(TextObjectTest, PixelPositionsOfTheReferenceScreenAndScrolling)
{
    OwnedText object = CardObject(0x1400);
    // Pixels count on a 1280 x 720 screen from the top left, with y downwards: x becomes px / 640
    // - 1 and y becomes 1 - py / 360. The middle (640, 360) gives (0, 0), and (1280, 720) gives
    // (1, -1).
    object->SetPixelPosition(640, 360, nullptr);
    ExpectCorner(D3DXVECTOR3(0, 0, 0), object->m_vPosition);
    object->SetPixelPosition(0, 0, nullptr);
    ExpectCorner(D3DXVECTOR3(-1, 1, 0), object->m_vPosition);
    object->SetPixelPosition(1280, 720, nullptr);
    ExpectCorner(D3DXVECTOR3(1, -1, 0), object->m_vPosition);
    // The text (64 pixels at 0.02 units each) over a 1280-wide viewport, plus the offset.
    object->SetScrollOffset(0.5f);
    // The position was left at x = 1 by the last call. The text adds 64 * 0.02 / 1280 * 2 = 0.002
    // and the offset 0.5, which makes 1.502.
    EXPECT_NEAR(1.0f + 0.5f + 64.0f * 0.02f / 1280.0f * 2.0f, object->m_vPosition.x, 1e-6f);
}

TEST_F(TextObjectTest, OnlyRealChangesMarkTheTextAndLetterCaseIsAChange)
{
    CBaseRenderTarget target;
    target.Create(256, 256, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    m_Text.target = &target;
    const int font = AddSmallFont();
    // Each row starts from a new object whose text has been drawn, then applies one call and
    // checks whether the object now asks for another render. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct TStep
    {
        const char* name;
        void (*shown)(CTextObject&); // what is on screen before the step
        void (*step)(CTextObject&);
        bool changed;
    };
    const auto narrow = [](CTextObject& t) { t.SetText("ok"); };
    const auto wide = [](CTextObject& t) { t.SetTextW(u"ok"); };
    // Switching between narrow and wide counts as a change even when the letters are the same.
    // 0x1400 is the value a new object starts with, so setting it again does not count.
    const TStep steps[] = {
        {"same narrow text", narrow, [](CTextObject& t) { t.SetText("ok"); }, false},
        {"narrow text in other letter case", narrow, [](CTextObject& t) { t.SetText("OK"); }, true},
        {"switch to wide text", narrow, [](CTextObject& t) { t.SetTextW(u"ok"); }, true},
        {"same wide text", wide, [](CTextObject& t) { t.SetTextW(u"ok"); }, false},
        {"wide text in other letter case", wide, [](CTextObject& t) { t.SetTextW(u"OK"); }, true},
        {"null wide text", narrow, [](CTextObject& t) { t.SetTextW(nullptr); }, false},
        {"switch back to narrow text", wide, [](CTextObject& t) { t.SetText("ok"); }, true},
        {"same flags", narrow, [](CTextObject& t) { t.SetFlags(0x1400); }, false},
        {"other flags", narrow, [](CTextObject& t) { t.SetFlags(0x10); }, true},
    };
    for (const TStep& s : steps)
    {
        SCOPED_TRACE(s.name);
        OwnedText object(new CTextObject());
        object->SetFontWithSharedTarget(10, 1, font);
        s.shown(*object);
        EXPECT_TRUE(object->IsTextChanged());
        // A new text stays marked until it is rendered into the shared target, so this draw is
        // needed before the step can be judged on its own.
        object->Draw();
        ASSERT_FALSE(object->IsTextChanged()) << "the render into the target takes the change";
        s.step(*object);
        EXPECT_EQ(s.changed, object->IsTextChanged() != 0);
    }
    OwnedText object(new CTextObject());
    object->SetText("ok");
    object->SetText("OK");
    EXPECT_STREQ("OK", object->GetText().c_str());
    // Null makes the object wide with an empty text. The table above shows that this switch does
    // not mark the text as changed.
    object->SetTextW(nullptr);
    EXPECT_TRUE(object->IsWideText());
    EXPECT_EQ(0, object->GetWideText()[0]);
    // The target is a local of this test, so the services must not point at it after the test
    // returns.
    m_Text.target = nullptr;
}

TEST_F(TextObjectTest, LongWideTextsKeep511UnitsAndNeverHalfASurrogatePair)
{
    OwnedText object(new CTextObject());
    const std::u16string long600(600, u'x');
    // The call returns 0 for a text that is too long, yet the first 511 units are stored.
    EXPECT_EQ(0, object->SetTextW(long600.c_str()));
    EXPECT_EQ(std::u16string(511, u'x'), std::u16string(object->GetWideText()));
    // 510 units plus a surrogate pair make 512, so a cut at 511 would fall between the two halves.
    // The whole pair is dropped and 510 units remain.
    std::u16string pair(510, u'y');
    pair += u"\U0001F600zz";
    object->SetTextW(pair.c_str());
    EXPECT_EQ(std::u16string(510, u'y'), std::u16string(object->GetWideText()));
    // 509 units plus the pair make exactly 511, the longest text that is kept whole.
    std::u16string fits(509, u'y');
    fits += u"\U0001F600";
    object->SetTextW(fits.c_str());
    EXPECT_EQ(fits, std::u16string(object->GetWideText()));
}

TEST_F(TextObjectTest, The513thTextObjectIsNullAndAFreedSlotIsTakenAgain)
{
    std::vector<OwnedText> objects;
    // Fills the pool to its limit. A text object still alive from elsewhere would take one of
    // these slots and make the loop fail early.
    for (int i = 0; i < kTextObjectPoolSize; ++i)
    {
        objects.emplace_back(new CTextObject());
        ASSERT_NE(nullptr, objects.back()) << i;
    }
    // With the pool full, operator new returns null and the constructor does not run, so this is a
    // null pointer and not an exception.
    CTextObject* extra = new CTextObject();
    EXPECT_EQ(nullptr, extra);
    // Destroying the last object gives its slot back, and the next allocation has to succeed
    // again.
    objects.pop_back();
    OwnedText again(new CTextObject());
    EXPECT_NE(nullptr, again);
}

TEST_F(TextObjectTest, ThePrinterMovesDownALineHeightPerLineAndCutsFormattedTextAt2047)
{
    const int font = AddSmallFont();
    CTextPrinter printer(12, font);
    printer.m_nX = 2;
    printer.m_nY = 2;
    printer.m_dwColor = 0xFFFFFFFFu;
    printer.Begin();
    printer.PrintLine(u"one\ntwo\nthree");
    // Starting at 2, three lines of 12 move the cursor to 38. The formatted "x" counts as a line
    // of its own and moves it to 50.
    EXPECT_EQ(2 + 3 * 12, printer.m_nY);
    printer.Printf("%s", "x");
    EXPECT_EQ(2 + 4 * 12, printer.m_nY);
    printer.End();

    ClearDraws();
    printer.Begin();
    // The formatted text would be 3001 characters long, so the cut at 2047 also removes the final
    // 7.
    printer.Printf("%s%d", std::string(3000, 'a').c_str(), 7);
    printer.End();
    unsigned quads = 0;
    // A glyph is two triangles, so half the primitives are glyphs. They are summed because a long
    // text may be split over several draw calls.
    for (const D3D9DrawRecord& draw : Draws(D3D9LogKind::DrawPrimitiveUP))
        quads += draw.PrimitiveCount / 2;
    EXPECT_EQ(2047u, quads);
    // Without a font nothing is drawn, but the cursor still moves.
    CTextPrinter blind(12, 99);
    blind.Begin();
    blind.PrintLine(u"a\nb");
    blind.End();
    EXPECT_EQ(24, blind.m_nY);
}

TEST_F(TextObjectTest, ATextInTheSharedTargetIsMeasuredWithAMarginAndMappedOntoTheQuad)
{
    CBaseRenderTarget& target = ShareTarget(256, 128);
    const int font = AddSmallFont();
    OwnedText object(new CTextObject());
    object->SetFontWithSharedTarget(20, 1, font);
    EXPECT_EQ(target.GetTexture(), object->GetTexture());
    EXPECT_EQ(256, object->GetTargetWidth());
    EXPECT_FALSE(object->IsDirectDraw());
    ASSERT_EQ(1, object->SetEffectByName("BasicTextOverlay.fx"));
    object->SetText("abcd");
    object->SetFlags(0);
    object->m_fScale = 0.001f;
    ClearDraws();
    EXPECT_EQ(1, object->Draw());
    // Drawn at (5, 5): 40 x 20, grown by 5 on every side.
    const RECT& rect = object->GetTextRect();
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(50, rect.right);
    EXPECT_EQ(30, rect.bottom);
    // Drawing into the target makes two viewport calls, 0 and then 1, in that order. A text
    // without a shared target makes none, as a later test checks.
    EXPECT_EQ((std::vector<int>{0, 1}), m_Text.viewportSetCalls);
    const auto clears = Draws(D3D9LogKind::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(0x00000000u, clears[0].Color);
    // Only what the quad shows is cleared: the text's box with its margin.
    ASSERT_EQ(1u, clears[0].Rects.size());
    EXPECT_EQ(0, clears[0].Rects[0].left);
    EXPECT_EQ(0, clears[0].Rects[0].top);
    EXPECT_EQ(50, clears[0].Rects[0].right);
    EXPECT_EQ(30, clears[0].Rects[0].bottom);
    EXPECT_EQ(4u, Draws(D3D9LogKind::DrawPrimitiveUP).empty() ? 0u : 4u);
    const auto quads = Draws(D3D9LogKind::DrawIndexedPrimitive);
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(D3DPtrOf<IDirect3DBaseTexture9>(target.GetColorTexture()), quads[0].Textures[0]);
    // The quad: 50 x 30 text pixels of 0.002 units, its top-left corner on the position.
    ExpectCorner(D3DXVECTOR3(0.0f, -0.06f, 0.0f), object->GetCorner(0));
    ExpectCorner(D3DXVECTOR3(0.1f, 0.0f, 0.0f), object->GetCorner(2));
    // Vertex 0 is the bottom-left corner and vertex 2 the top-right one. The texture coordinates
    // stop at the text's box inside the 256 x 128 target: 30 / 128 down and 50 / 256 across.
    const TRenderVertex& bottomLeft = object->GetVertices()[0];
    EXPECT_FLOAT_EQ(0.0f, bottomLeft.u0);
    EXPECT_FLOAT_EQ(30.0f / 128.0f, bottomLeft.v0);
    EXPECT_FLOAT_EQ(50.0f / 256.0f, object->GetVertices()[2].u0);

    // With this flag the quad shows the whole target, so the far edges move out to 1.
    object->m_bFullTextureUV = 1;
    object->Draw();
    EXPECT_FLOAT_EQ(1.0f, object->GetVertices()[0].v0);
    EXPECT_FLOAT_EQ(1.0f, object->GetVertices()[2].u0);

    // A lost device takes the target's contents with it, so the text must be marked for rendering
    // again although its letters are the same.
    object->OnLostDevice();
    object->OnResetDevice();
    EXPECT_TRUE(object->IsTextChanged());
}

// An owner whose drawing would not show lays the text out instead: the box, the quad's corners and its
// texture coordinates come out as a draw leaves them, for a changed text too, and nothing is drawn.
TEST_F(TextObjectTest, ALaidOutTextTakesTheBoxAndQuadADrawGivesItWithoutDrawing)
{
    ShareTarget(256, 128);
    const int font = AddSmallFont();
    OwnedText drawn = SharedTargetText(font, "ab");
    OwnedText laidOut = SharedTargetText(font, "ab");
    // Both objects first draw the short text and are then changed and moved alike. A layout that
    // kept the old box would come out 2 * 10 + 10 = 30 wide instead of 70.
    for (CTextObject* object : {drawn.get(), laidOut.get()})
    {
        object->m_fScale = 0.001f;
        object->Draw();
        object->SetText("abcdef");
        object->SetPosition(D3DXVECTOR3(0.25f, 0.5f, 0.0f), nullptr);
    }
    drawn->Draw();
    ClearDraws();
    // Called on a text that is still marked as changed, so the box has to be measured anew here
    // and cannot come from the earlier draw.
    laidOut->LayOutText();
    EXPECT_TRUE(Draws(D3D9LogKind::Clear).empty());
    EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty());
    EXPECT_TRUE(Draws(D3D9LogKind::DrawIndexedPrimitive).empty());
    const RECT& expected = drawn->GetTextRect();
    const RECT& got = laidOut->GetTextRect();
    // Six glyphs of 10 pixels plus the margin of 5 on the left and on the right.
    EXPECT_EQ(60 + 10, got.right - got.left) << "the changed text's box";
    EXPECT_EQ(std::vector<LONG>({expected.left, expected.top, expected.right, expected.bottom}),
              std::vector<LONG>({got.left, got.top, got.right, got.bottom}));
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        ExpectCorner(drawn->GetCorner(k), laidOut->GetCorner(k));
        EXPECT_FLOAT_EQ(drawn->GetVertices()[k].u0, laidOut->GetVertices()[k].u0);
        EXPECT_FLOAT_EQ(drawn->GetVertices()[k].v0, laidOut->GetVertices()[k].v0);
    }
}

// The shared target keeps the last text drawn into it: that text drawn again unchanged is not drawn
// into the target again (its quad still is); any change to what the drawing is made from, another
// text's drawing in between or a lost device draws it afresh.
TEST_F(TextObjectTest, ATextDrawnAgainUnchangedFindsItsDrawingStillInTheSharedTarget)
{
    ShareTarget(256, 128);
    const int font = AddSmallFont();
    struct TStep
    {
        const char* name;
        void (*between)(CTextObject& text, CTextObject& other);
        bool drawnAgain;
    };
    // Moving affects the quad alone, so the drawing in the target stays good. Letters, flags and
    // the whole-target switch affect the drawing itself, and another text overwrites it.
    const TStep steps[] = {
        {"nothing between", [](CTextObject&, CTextObject&) {}, false},
        {"moved", [](CTextObject& t, CTextObject&) { t.SetPosition(D3DXVECTOR3(0.5f, 0.0f, 0.0f), nullptr); },
         false},
        {"same text set again", [](CTextObject& t, CTextObject&) { t.SetText("abcd"); }, false},
        {"other text", [](CTextObject& t, CTextObject&) { t.SetText("abce"); }, true},
        {"other flags", [](CTextObject& t, CTextObject&) { t.SetFlags(0x10); }, true},
        {"whole target shown", [](CTextObject& t, CTextObject&) { t.m_bFullTextureUV = 1; }, true},
        {"another text drawn", [](CTextObject&, CTextObject& o) { o.Draw(); }, true},
        {"device lost",
         [](CTextObject& t, CTextObject&)
         {
             t.OnLostDevice();
             t.OnResetDevice();
         },
         true},
    };
    for (const TStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Both texts are new for each step, and the other one is not drawn unless the step does
        // it, so a step's result does not depend on the rows before it.
        OwnedText text = SharedTargetText(font, "abcd");
        OwnedText other = SharedTargetText(font, "xy");
        text->Draw();
        step.between(*text, *other);
        ClearDraws();
        text->Draw();
        // Rendering into the target begins with a clear, so a logged clear tells that the text was
        // drawn afresh.
        EXPECT_EQ(step.drawnAgain, !Draws(D3D9LogKind::Clear).empty());
        EXPECT_EQ(1u, Draws(D3D9LogKind::DrawIndexedPrimitive).size()) << "the quad";
    }
}

TEST_F(TextObjectTest, WithoutASharedTargetATextIsOnlyMeasuredAndTheScreenIsLeftAlone)
{
    // A game without its text target (it could not be made): owners still call RenderText to measure.
    m_Text.target = nullptr;
    OwnedText object(new CTextObject());
    object->SetFontWithSharedTarget(20, 1, AddSmallFont());
    EXPECT_EQ(nullptr, object->GetRenderTarget());
    object->SetText("abcd");
    object->SetFlags(0);
    ClearDraws();
    object->RenderText();
    EXPECT_TRUE(Draws(D3D9LogKind::Clear).empty()) << "the bound target is the screen";
    EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty());
    EXPECT_TRUE(m_Text.viewportSetCalls.empty());
    const RECT& rect = object->GetTextRect();
    // Four glyphs of 10 pixels plus 5 on either side, the same box as with a target.
    EXPECT_EQ(40 + 10, rect.right - rect.left) << "measured, with the margin";
}

TEST_F(TextObjectTest, TextsOfOneColourShareADrawInASharedPassWithTheGlyphsTheyHaveAlone)
{
    // Three texts of one object, the first two alike but placed and scaled apart, the third in another
    // colour and blend mode: inside a shared pass the first two become one draw, and every glyph lands
    // where it lands drawn alone, under the same blending.
    const int font = AddSmallFont();
    OwnedText object(new CTextObject());
    object->SetFont(font);
    struct TText
    {
        const char* text;
        float x;
        float scale;
        D3DCOLOR colour;
        int blend;
    };
    const TText texts[] = {{"abc", -0.5f, 0.002f, 0xFFFF0000u, 0},
                           {"abcd", 0.0f, 0.003f, 0xFFFF0000u, 0},
                           {"ab", 0.4f, 0.004f, 0x8000FF00u, 1}};
    const auto drawAll = [&]
    {
        // One object is changed and drawn three times, so a shared pass has to take over the
        // vertices, colour and blend mode of a text at the moment Draw is called. Reading them
        // from the object when the pass ends would give the third text's values for all.
        for (const TText& t : texts)
        {
            object->SetText(t.text);
            object->m_fScale = t.scale;
            object->m_nBlendMode = t.blend;
            object->SetColor(t.colour);
            object->SetPosition(D3DXVECTOR3(t.x, 0.0f, 0.0f), nullptr);
            object->Draw();
        }
    };
    // Every glyph vertex (position and texture coordinates) with the destination blend it was drawn with.
    const auto glyphs = [&]
    {
        std::vector<float> out;
        for (const D3D9DrawRecord& draw : Draws(D3D9LogKind::DrawPrimitiveUP))
        {
            std::vector<float> values(draw.VertexData.size() / sizeof(float));
            std::memcpy(values.data(), draw.VertexData.data(), values.size() * sizeof(float));
            // A vertex is five floats and the blend is added as a sixth. The colour is not among
            // them, so these lists compare placement and blending but not ink.
            for (std::size_t at = 0; at + 5 <= values.size(); at += 5)
            {
                out.insert(out.end(), values.begin() + static_cast<std::ptrdiff_t>(at),
                           values.begin() + static_cast<std::ptrdiff_t>(at + 5));
                out.push_back(static_cast<float>(draw.RenderStates[D3DRS_DESTBLEND]));
            }
        }
        return out;
    };
    ClearDraws();
    drawAll();
    const auto alone = glyphs();
    EXPECT_EQ(3u, Draws(D3D9LogKind::DrawPrimitiveUP).size());
    ClearDraws();
    {
        // The pass lasts until the end of this block. Draws are counted after it, because glyphs
        // may be held back until the pass closes.
        const CDirectTextPass pass(*object);
        EXPECT_TRUE(pass.IsOpen());
        drawAll();
    }
    // "abc" and "abcd" share colour and blend mode and go out together; "ab" differs in both and
    // needs a draw of its own.
    EXPECT_EQ(2u, Draws(D3D9LogKind::DrawPrimitiveUP).size());
    EXPECT_EQ(alone, glyphs());
    // Nine glyphs of six vertices with six numbers each make 324. This keeps the comparison above
    // from passing on two empty lists.
    EXPECT_EQ((3u + 4u + 2u) * 6u * 6u, alone.size());
}

TEST_F(TextObjectTest, ADirectTextIsDrawnByItsFontAndTheQuadIsNot)
{
    const int font = AddSmallFont();
    OwnedText object(new CTextObject());
    EXPECT_EQ(GetFontByIndex(font), object->SetFont(font));
    EXPECT_TRUE(object->IsDirectDraw());
    // An index without a font returns null, so the good font is set again before drawing.
    EXPECT_EQ(nullptr, object->SetFont(7));
    object->SetFont(font);
    object->SetText("abc");
    object->m_fScale = 0.002f;
    ClearDraws();
    object->Draw();
    EXPECT_TRUE(Draws(D3D9LogKind::DrawIndexedPrimitive).empty());
    const auto glyphs = Draws(D3D9LogKind::DrawPrimitiveUP);
    ASSERT_EQ(1u, glyphs.size());
    // Three glyphs of two triangles each.
    EXPECT_EQ(6u, glyphs[0].PrimitiveCount);
    const RECT& rect = object->GetTextRect();
    // Three glyphs of 10 pixels and no margin, unlike a text in the shared target, whose box grows
    // by 5 on every side.
    EXPECT_EQ(30, rect.right);
    EXPECT_EQ(kSmallLineHeight, rect.bottom);
    // One text pixel is 0.002 of the 720-pixel viewport height.
    EXPECT_FLOAT_EQ(0.002f * 720.0f, object->GetUnitsPerPixelY());

    OwnedText empty(new CTextObject());
    EXPECT_EQ(nullptr, empty->SetFont(-1));
    EXPECT_FALSE(empty->IsDirectDraw());
    ClearDraws();
    // Without a font or a text there is nothing to draw, but Draw still reports success.
    EXPECT_EQ(1, empty->Draw());
    EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty());
}

TEST_F(TextObjectTest, ADirectTextInInkWithoutAlphaIsMeasuredButNotDrawnUnderAlphaBlending)
{
    const int font = AddSmallFont();
    OwnedText object(new CTextObject());
    object->SetFont(font);
    object->SetText("abc");
    object->m_fScale = 0.002f;
    // Blend modes 0 and 1 weigh the ink by its alpha; mode 2 leaves the factors to the caller.
    const struct
    {
        int nBlendMode;
        D3DCOLOR dwColor;
        std::size_t nDraws;
    } cases[] = {
        {0, 0x00FFFFFFu, 0},
        {1, 0x00FF8000u, 0},
        {0, 0x01FFFFFFu, 1},
        {2, 0x00FFFFFFu, 1},
    };
    // An alpha of 1 out of 255 is still drawn, so only ink with an alpha of exactly zero is left
    // out, and only in the modes that blend by alpha.
    for (const auto& c : cases)
    {
        object->m_nBlendMode = c.nBlendMode;
        object->SetColor(c.dwColor);
        ClearDraws();
        object->Draw();
        EXPECT_EQ(c.nDraws, Draws(D3D9LogKind::DrawPrimitiveUP).size())
            << "blend mode " << c.nBlendMode << std::hex << ", colour 0x" << c.dwColor;
        // Measured all the same: a line of several colours is centred on its whole width.
        EXPECT_EQ(30, object->GetTextRect().right);
        EXPECT_FLOAT_EQ(0.002f * 720.0f, object->GetUnitsPerPixelY());
    }
}

TEST_F(TextObjectTest, AClipOfTheCallerIsShownPausedOnItsFirstFrameAndNotDeleted)
{
    std::vector<std::string> journal;
    struct TCase
    {
        std::uint32_t kind;
        int alpha;
        const char* technique;
    };
    // The kind picks the family of techniques and the clip's answer to HasAlpha picks the variant
    // with or without alpha.
    const TCase cases[] = {{1, 1, "ZVDAlphaTechnique"},
                           {1, 0, "ZVDTechnique"},
                           {0, 1, "BinkAlphaTechnique"},
                           {0, 0, "BinkTechnique"}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.technique);
        journal.clear();
        m_Game.runningTime = 12.5f;
        // The clip lives outside the inner block, so it is still there to be checked after the
        // text object has been destroyed.
        NotedVideo clip(c.kind, c.alpha, &journal);
        {
            OwnedText object(new CTextObject());
            object->SetVideo(&clip);
            // The order matters: the clip is paused before Update 0, which asks for a frame
            // without moving time on, so the first frame is shown and stays.
            EXPECT_EQ((std::vector<std::string>{"SetPlayMode 0", "Pause", "Update 0"}), journal);
            ASSERT_NE(nullptr, object->GetEffect());
            EXPECT_STREQ("DivXVideo.fx", object->GetEffect()->GetName().c_str());
            EXPECT_EQ(object->GetEffect()->GetTechniqueByName(c.technique), object->GetOwnTechnique());
            EXPECT_FLOAT_EQ(12.5f, object->m_fVideoStartTime);
            EXPECT_EQ(96, object->GetTextRect().right);
            EXPECT_EQ(54, object->GetTextRect().bottom);
            EXPECT_FALSE(object->OwnsVideo());
            object->Draw();
            EXPECT_EQ("BindTextures", journal.back());
        }
        // Had the object destroyed the clip, the last entry would be "deleted".
        EXPECT_EQ("BindTextures", journal.back()) << "the caller's clip outlives the object";
    }
}

TEST_F(TextObjectTest, APlayedFileIsOpenedUnderTheVideoFolderAndDeletedWithTheObject)
{
    std::vector<std::string> journal;
    // The clip is made with new and handed over, so the object that asked for it has to delete it.
    m_Game.makeVideo = [&] { return new testkit::RecordingLayerVideo(320, 180, nullptr, &journal); };
    m_Text.videoFolder = "Data/GUI/Video/";
    m_Text.videoEffect = VideoEffect();
    {
        OwnedText object(new CTextObject());
        object->PlayVideoFile("Stars.zvd");
        ASSERT_EQ(1u, m_Game.videoNames.size());
        EXPECT_EQ("Data/GUI/Video/Stars.zvd", m_Game.videoNames[0]);
        // Unlike a clip passed in by the caller, an opened file is not asked for an Update at this
        // point.
        EXPECT_EQ((std::vector<std::string>{"SetPlayMode 0", "Pause"}), journal);
        EXPECT_TRUE(object->OwnsVideo());
        EXPECT_EQ(m_pVideoEffect, object->GetEffect());
        EXPECT_EQ(320, object->GetTextRect().right);
    }
    // The object is gone at the end of the block, and its clip must have gone with it.
    EXPECT_EQ("deleted", journal.back());

    // With no maker set, no clip comes back. The object then has no video, and drawing it still
    // succeeds without showing anything.
    m_Game.makeVideo = nullptr;
    OwnedText missing(new CTextObject());
    missing->PlayVideoFile("Missing.zvd");
    EXPECT_EQ(nullptr, missing->GetVideo());
    EXPECT_EQ(1, missing->Draw());
    // The services let go of the effect before TearDown releases the fixture's reference to it.
    m_Text.videoEffect = nullptr;
}

TEST_F(TextObjectTest, AnImageTakesTheVideoEffectAndTheSizeOfItsTexture)
{
    m_Text.videoEffect = VideoEffect();
    OwnedText object(new CTextObject());
    object->SetImage(m_pCard);
    EXPECT_EQ(m_pCard, object->GetTexture());
    EXPECT_EQ(m_pVideoEffect, object->GetEffect());
    EXPECT_EQ(m_pVideoEffect->GetTechnique(0), object->GetOwnTechnique());
    EXPECT_EQ(64, object->GetTextRect().right);
    EXPECT_EQ(32, object->GetTextRect().bottom);
    object->SetColor(0x80FF0000u);
    // The colour is written into all four vertices at once, without waiting for a placement or a
    // draw.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0x80FF0000u, object->GetVertices()[i].color);
    object->SetPosition(D3DXVECTOR3(0, 0, 0), nullptr);
    ClearDraws();
    object->Draw();
    const auto quads = Draws(D3D9LogKind::DrawIndexedPrimitive);
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(TRUE, quads[0].RenderStates[D3DRS_ALPHABLENDENABLE]);
    // Blend mode 0 covers what lies behind according to alpha. Mode 1 below keeps the background
    // whole and adds the image to it, hence a destination factor of one.
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), quads[0].RenderStates[D3DRS_DESTBLEND]);
    object->m_nBlendMode = 1;
    ClearDraws();
    object->Draw();
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE),
              Draws(D3D9LogKind::DrawIndexedPrimitive)[0].RenderStates[D3DRS_DESTBLEND]);
    m_Text.videoEffect = nullptr;
}

} // namespace
