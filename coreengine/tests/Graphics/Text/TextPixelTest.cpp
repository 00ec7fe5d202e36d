// Text drawn on OpenGL (llvmpipe) with the fonts the content build baked and read back: the ink of
// a line lies in the box the font measured for it, a wrapped paragraph is centred line by line, and
// a text object's text reaches the screen through the shared target. The last test draws all of it
// into one picture that RE_TEST_SCREENSHOTS keeps as "text.png".

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "testkit/Screenshot.h"
#include "testkit/graphics/RecordingTextServices.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using font_test::FontTest;

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;
constexpr int kInk = 48;  // a channel above this is ink on the black background
constexpr int kSlack = 2; // pixels a glyph's antialiased edge may reach past its box

const char16_t kSample[] = u"Rozar Ezadeviz 0123 \u00C4\u00D6\u00DC \u30B2\u30FC\u30E0";
const char16_t kParagraph[] = u"Launch the Drobbles through the level, chain stunts into combos and keep the "
                              u"combo timer running to raise the score multiplier.";

struct DeleteTextObject
{
    void operator()(CTextObject* object) const { delete object; }
};

class TextPixelTest : public FontTest
{
protected:
    void SetUp() override
    {
        m_Backend = D3D9Backend::OpenGL;
        m_nWidth = kWidth;
        m_nHeight = kHeight;
        FontTest::SetUp();
        UseBakedFonts();
        m_nBackWidth = m_Device->GetBackBufferDesc().Width;
        const D3DVIEWPORT9 screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        m_Text.viewport = screen;
        Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }

    CWGraphicsDevice* Wrapper() const { return m_Device->GetDeviceWrapper(); }

    void Blending() const
    {
        Wrapper()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        Wrapper()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        Wrapper()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    // Draws the text in the rectangle and returns the box the font measured for it.
    RECT DrawMeasured(CFontRenderer* font, const char16_t* text, RECT rect, DWORD flags, D3DCOLOR colour)
    {
        RECT box = rect;
        font->MeasureTextW(text, -1, &box, flags);
        EXPECT_EQ(1, Wrapper()->BeginScene());
        Blending();
        font->Begin();
        font->DrawTextW(text, -1, &rect, flags, colour);
        font->End();
        Wrapper()->EndScene();
        return box;
    }

    std::vector<D3DCOLOR> Screen() const
    {
        const auto pixels = graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
        std::vector<D3DCOLOR> picture;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                picture.push_back(pixels[static_cast<std::size_t>(y) * m_nBackWidth + x]);
        return picture;
    }

    static bool IsInk(D3DCOLOR c)
    {
        return ((c >> 16) & 0xFF) > kInk || ((c >> 8) & 0xFF) > kInk || (c & 0xFF) > kInk;
    }
    static bool Inside(const RECT& box, int x, int y, int slack)
    {
        return x >= box.left - slack && x < box.right + slack && y >= box.top - slack &&
               y < box.bottom + slack;
    }
    // Ink pixels inside the boxes (with the slack) and outside all of them.
    static std::pair<int, int> CountInk(const std::vector<D3DCOLOR>& picture, const std::vector<RECT>& boxes)
    {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < static_cast<int>(kHeight); ++y)
        {
            for (int x = 0; x < static_cast<int>(kWidth); ++x)
            {
                if (!IsInk(picture[static_cast<std::size_t>(y) * kWidth + x]))
                    continue;
                const bool in = std::any_of(boxes.begin(), boxes.end(),
                                            [&](const RECT& box) { return Inside(box, x, y, kSlack); });
                ++(in ? inside : outside);
            }
        }
        return {inside, outside};
    }

    // One line of each game font down the left side; their boxes.
    std::vector<RECT> DrawEveryFont()
    {
        struct TFont
        {
            const char* name;
            int size;
            int charWidth;
            D3DCOLOR colour;
        };
        const TFont fonts[] = {{"SAF", 88, 88, 0xFFFFFFFFu},
                               {"SAF", 42, 42, 0xFFF57227u},
                               {"SAF", 24, 24, 0xFFACF76Cu},
                               {"Arial", 16, 9, 0xFFB0C6FFu}};
        std::vector<RECT> boxes;
        LONG y = 4;
        for (const TFont& f : fonts)
        {
            const int index = AddFont(f.name, f.size, f.charWidth, 0.0f);
            EXPECT_GE(index, 0);
            if (index < 0)
                continue;
            const char16_t* text = f.size == 88 ? u"Rozar 0123" : f.size == 42 ? kSample + 6 : kSample;
            const RECT box = DrawMeasured(GetFontByIndex(index), text, RECT{8, y, 632, y + 200}, 0, f.colour);
            boxes.push_back(box);
            y = box.bottom + 4;
        }
        return boxes;
    }

    RECT DrawParagraph(RECT rect)
    {
        const int index = AddFont("SAF", 24, 24, 0.0f);
        EXPECT_GE(index, 0);
        return index < 0 ? RECT{}
                         : DrawMeasured(GetFontByIndex(index), kParagraph, rect, 0x10 | 0x400, 0xFFE6D2C8u);
    }

    // A text object on the SAF 42 font, rendered into the shared target and shown centred at the
    // position; the screen rectangle of its quad.
    RECT DrawTextObjectThroughTarget(const D3DXVECTOR3& position)
    {
        CBaseRenderTarget target;
        target.Create(1024, 1024, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
        m_Text.target = &target;
        const int font = AddFont("SAF", 42, 42, 0.0f);
        std::unique_ptr<CTextObject, DeleteTextObject> object(new CTextObject());
        object->SetFontWithSharedTarget(12, 1, font);
        EXPECT_EQ(1, object->SetEffectByName("BasicTextOverlay.fx"));
        object->SetTextW(u"Target \u2562 42");
        object->m_fScale = 0.5f / 720.0f;
        object->SetColor(0xFF39A9FDu);
        object->SetPosition(position, nullptr);
        EXPECT_EQ(1, Wrapper()->BeginScene());
        object->Draw();
        Wrapper()->EndScene();
        // Corners 0 and 2 are the bottom-left and top-right of the quad.
        const D3DXVECTOR3 low = object->GetCorner(0);
        const D3DXVECTOR3 high = object->GetCorner(2);
        m_Text.target = nullptr;
        return RECT{static_cast<LONG>((low.x + 1.0f) * 0.5f * kWidth),
                    static_cast<LONG>((1.0f - high.y) * 0.5f * kHeight),
                    static_cast<LONG>((high.x + 1.0f) * 0.5f * kWidth) + 1,
                    static_cast<LONG>((1.0f - low.y) * 0.5f * kHeight) + 1};
    }

    testkit::RecordingTextServices m_Text;
    UINT m_nBackWidth = 0;
};

TEST_F(TextPixelTest, EachFontInksItsMeasuredBoxAndNothingElse)
{
    const std::vector<RECT> boxes = DrawEveryFont();
    ASSERT_EQ(4u, boxes.size());
    const auto picture = Screen();
    for (const RECT& box : boxes)
    {
        EXPECT_GT(box.right - box.left, 40);
        EXPECT_GT(CountInk(picture, {box}).first, 50) << "every line leaves ink in its box";
    }
    EXPECT_EQ(0, CountInk(picture, boxes).second);
}

TEST_F(TextPixelTest, AWrappedCentredParagraphStaysInItsBoxWithEveryLineCentred)
{
    const RECT rect{120, 40, 520, 340};
    const RECT box = DrawParagraph(rect);
    const int lineHeight =
        static_cast<int>(static_cast<CCrossFontRenderer*>(GetFontByIndex(0))->GetBitmapFont()->lineHeight);
    EXPECT_GE((box.bottom - box.top) / lineHeight, 3) << "the paragraph wraps";
    EXPECT_LE(box.right - box.left, rect.right - rect.left);
    const auto picture = Screen();
    const auto ink = CountInk(picture, {box});
    EXPECT_GT(ink.first, 500);
    EXPECT_EQ(0, ink.second);
    // Each line's ink is as far from the rectangle's left edge as from its right edge.
    const float centre = (rect.left + rect.right) * 0.5f;
    for (int line = 0; line < (box.bottom - box.top) / lineHeight; ++line)
    {
        int left = kWidth;
        int right = -1;
        for (int y = box.top + line * lineHeight; y < box.top + (line + 1) * lineHeight; ++y)
            for (int x = 0; x < static_cast<int>(kWidth); ++x)
                if (IsInk(picture[static_cast<std::size_t>(y) * kWidth + x]))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "line " << line;
        EXPECT_NEAR(centre, (left + right) * 0.5f, 4.0f) << "line " << line;
    }
}

TEST_F(TextPixelTest, ATextObjectRenderedIntoTheSharedTargetIsShownOnItsQuad)
{
    const RECT quad = DrawTextObjectThroughTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_GT(quad.right - quad.left, 100);
    const auto picture = Screen();
    const auto ink = CountInk(picture, {quad});
    EXPECT_GT(ink.first, 300);
    EXPECT_EQ(0, ink.second);
    // The text is tinted by the quad's colour: blue over green over red.
    int blueish = 0;
    for (D3DCOLOR c : picture)
        if (IsInk(c) && (c & 0xFF) > ((c >> 16) & 0xFF))
            ++blueish;
    EXPECT_GT(blueish, ink.first / 2);
}

TEST_F(TextPixelTest, TextsSharingOnePassLookAsTheyDoDrawnOneByOne)
{
    // A menu's lines: one object, two colours, two scales, both blend modes; the picture drawn inside
    // one pass of the font must be the picture of the texts drawn each in a pass of its own, plain and
    // through a matte (as the event view's trophy names and star targets) that hides the top quarter of
    // the screen (the first line) and lets half through on the left.
    std::unique_ptr<CTextObject, DeleteTextObject> object(new CTextObject());
    ASSERT_NE(nullptr, object->SetFont(AddFont("SAF", 42, 42, 0.0f)));
    object->SetFlags(0x1100);
    CWGraphicsTexture* matte = nullptr;
    ASSERT_EQ(1, Wrapper()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &matte));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(1, matte->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) +
                                             y * static_cast<UINT>(locked.Pitch))[x] =
                y < 16 ? 0x00FFFFFFu : (x < 24 ? 0x80FFFFFFu : 0xFFFFFFFFu);
    matte->UnlockRect(0);
    auto* pMatte = new CTextureHandle("Matte", matte, CTextureHandle::kLoadNever);
    struct TLine
    {
        const char16_t* text;
        float y;
        float scale;
        D3DCOLOR colour;
        int blend;
    };
    const TLine lines[] = {{u"Play", 0.6f, 0.0012f, 0xFFC0C0C0u, 0},
                           {u"Options", 0.3f, 0.0012f, 0xFFF57227u, 0},
                           {u"Credits", 0.0f, 0.0012f, 0xFFC0C0C0u, 0},
                           {u"Quit \u00C4", -0.4f, 0.002f, 0x80FFFFFFu, 1}};
    const auto draw = [&](bool shared)
    {
        Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0);
        EXPECT_EQ(1, Wrapper()->BeginScene());
        {
            std::unique_ptr<CDirectTextPass> pass(shared ? new CDirectTextPass(*object) : nullptr);
            for (const TLine& line : lines)
            {
                object->SetTextW(line.text);
                object->m_fScale = line.scale;
                object->m_nBlendMode = line.blend;
                object->SetColor(line.colour);
                object->SetPosition(D3DXVECTOR3(-0.5f, line.y, 1.0f), nullptr);
                object->Draw();
            }
        }
        Wrapper()->EndScene();
        return Screen();
    };
    for (CTextureHandle* pMask : {static_cast<CTextureHandle*>(nullptr), pMatte})
    {
        SCOPED_TRACE(pMask ? "through the matte" : "plain");
        object->SetMaskTexture(pMask);
        const auto alone = draw(false);
        const auto shared = draw(true);
        const RECT top{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight / 4)};
        const RECT rest{0, static_cast<LONG>(kHeight / 4), static_cast<LONG>(kWidth),
                        static_cast<LONG>(kHeight)};
        EXPECT_GT(CountInk(alone, {rest}).first, 250);
        EXPECT_EQ(pMask != nullptr, CountInk(alone, {top}).first == 0) << "the matte hides the first line";
        std::size_t differing = 0;
        for (std::size_t i = 0; i < alone.size(); ++i)
            differing += alone[i] != shared[i];
        EXPECT_EQ(0u, differing);
    }
    object->SetMaskTexture(nullptr);
    pMatte->Release();
}

TEST_F(TextPixelTest, EveryFontAWrappedParagraphAndATextObjectInOnePicture)
{
    std::vector<RECT> boxes = DrawEveryFont();
    boxes.push_back(DrawParagraph(RECT{160, 222, 638, 358}));
    boxes.push_back(DrawTextObjectThroughTarget(D3DXVECTOR3(-0.8f, -0.93f, 0.0f)));
    const auto picture = Screen();
    testkit::SaveScreenshot("text", kWidth, kHeight, picture);
    const auto ink = CountInk(picture, boxes);
    EXPECT_GT(ink.first, 2000);
    EXPECT_EQ(0, ink.second);
}

} // namespace
