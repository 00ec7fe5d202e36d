// Measuring, wrapping, aligning and batching glyphs, on the null device: the draws it logs carry the
// glyph quads that were drawn.

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/FontText.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/Font/TextCodec.h"
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

using font_test::FontTest;
using font_test::kSmallLineHeight;
using font_test::Wide;

class FontLayoutTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_nFont = AddSmallFont();
        ASSERT_EQ(0, m_nFont);
        m_pFont = GetFontByIndex(m_nFont);
        const D3DVIEWPORT9 viewport{0, 0, 800, 600, 0.0f, 1.0f};
        m_Device->SetViewport(&viewport);
        ClearDraws();
    }

    TBitmapFont& Bitmap() const { return *static_cast<CCrossFontRenderer*>(m_pFont)->GetBitmapFont(); }

    RECT Measure(const char* text, RECT box, DWORD flags) const
    {
        m_pFont->MeasureText(text, -1, &box, flags);
        return box;
    }

    // The top-left corners of the glyph quads drawn since the last ClearDraws, in drawing order.
    std::vector<std::pair<float, float>> DrawnCorners() const
    {
        std::vector<std::pair<float, float>> corners;
        for (const D3D9DrawRecord& draw : Draws(D3D9LogKind::DrawPrimitiveUP))
        {
            const auto* vertices = reinterpret_cast<const TGlyphVertex*>(draw.VertexData.data());
            for (UINT quad = 0; quad < draw.PrimitiveCount / 2; ++quad)
                corners.emplace_back(vertices[quad * 6].x, vertices[quad * 6].y);
        }
        return corners;
    }

    void Draw(const char* text, RECT rect, DWORD flags)
    {
        m_pFont->Begin();
        m_pFont->DrawText(text, -1, &rect, flags, 0xFFFFFFFFu);
        m_pFont->End();
    }

    // The small font with its lower-case letters on a second page: its index.
    int AddTwoPageFont()
    {
        fontbake::TBmfFont font = font_test::SmallFont();
        font.info.faceName = "Paged";
        font.common.pages = 2;
        font.pages = {"Paged20_0.png", "Paged20_1.png"};
        for (fontbake::TBmfChar& c : font.chars)
            c.page = c.id >= 'a' && c.id <= 'z' ? 1 : 0;
        WriteFont("Paged20.fnt", font);
        return AddFont("Paged", 20, 20, 0.0f);
    }

    int m_nFont = -1;
    CFontRenderer* m_pFont = nullptr;
};

void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_F(FontLayoutTest, ACentredLineOf40PixelsIn100IsMeasuredAt30To70)
{
    ExpectRect(RECT{30, 0, 70, kSmallLineHeight}, Measure("abcd", RECT{0, 0, 100, 50}, 0x400));
    ExpectRect(RECT{60, 0, 100, kSmallLineHeight}, Measure("abcd", RECT{0, 0, 100, 50}, 0x200 | 0x400));
    ExpectRect(RECT{0, 15, 40, 15 + kSmallLineHeight}, Measure("abcd", RECT{0, 0, 100, 50}, 0x1000));
    // Half-pixel box edges are truncated towards zero; a space after the last word takes no room.
    ExpectRect(RECT{35, 0, 65, kSmallLineHeight}, Measure("abc ", RECT{0, 0, 101, 50}, 0x400));
}

TEST_F(FontLayoutTest, WrappingKeepsAFirstWordWiderThanTheBoxAndDropsTheSpaceAtTheBreak)
{
    struct TCase
    {
        const char* text;
        LONG width;
        RECT measured;
    };
    const TCase cases[] = {
        {"abcdef gh", 25, {0, 0, 60, 2 * kSmallLineHeight}},
        {"a b", 15, {0, 0, 10, 2 * kSmallLineHeight}},
        {"a b", 25, {0, 0, 25, kSmallLineHeight}},
        {"ab\n\ncd", 500, {0, 0, 20, 3 * kSmallLineHeight}},
        {"ab\n", 500, {0, 0, 20, kSmallLineHeight}},
        // A CR LF line end is one break; the carriage return takes no room.
        {"ab\r\ncd", 500, {0, 0, 20, 2 * kSmallLineHeight}},
        {"", 500, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ExpectRect(c.measured, Measure(c.text, RECT{0, 0, c.width, 500}, 0x10));
    }
    // Without the wrap flag the box is wide enough for anything.
    ExpectRect(RECT{0, 0, 85, kSmallLineHeight}, Measure("abcdef gh", RECT{0, 0, 25, 500}, 0));
}

TEST_F(FontLayoutTest, AMeasuredBoxIsKeptForItsTextBoxFlagsAndSpacingOnly)
{
    auto& font = *static_cast<CCrossFontRenderer*>(m_pFont);
    const RECT first = Measure("abc de", RECT{0, 0, 100, 50}, 0x400);
    const std::size_t kept = font.GetMeasuredCount();
    ExpectRect(first, Measure("abc de", RECT{0, 0, 100, 50}, 0x400));
    EXPECT_EQ(kept, font.GetMeasuredCount()) << "the same text, box and flags are looked up";
    // Each change of what the box depends on measures anew: five glyphs of 10 pixels, 12 with a
    // spacing of 2.
    ExpectRect(RECT{25, 0, 75, kSmallLineHeight}, Measure("abcde", RECT{0, 0, 100, 50}, 0x400));
    ExpectRect(RECT{0, 0, 50, kSmallLineHeight}, Measure("abcde", RECT{0, 0, 100, 50}, 0));
    ExpectRect(RECT{35, 0, 85, kSmallLineHeight}, Measure("abcde", RECT{10, 0, 110, 50}, 0x400));
    RECT box{0, 0, 100, 50};
    m_pFont->MeasureTextW(Wide("abcde").c_str(), -1, &box, 0x400);
    ExpectRect(RECT{25, 0, 75, kSmallLineHeight}, box);
    Bitmap().letterSpacing = 2.0f;
    ExpectRect(RECT{20, 0, 80, kSmallLineHeight}, Measure("abcde", RECT{0, 0, 100, 50}, 0x400));
    Bitmap().letterSpacing = 0.0f;
    EXPECT_EQ(kept + 5, font.GetMeasuredCount());
}

TEST_F(FontLayoutTest, SeveralLinesAlignWithinTheMeasuredBox)
{
    struct TCase
    {
        DWORD flags;
        float firstLineX;
        float secondLineX;
    };
    // "ab" is 20 wide, "cdef" 40; the box of 40 lies at 80 centred in 200, at 160 right-aligned.
    const TCase cases[] = {
        {0, 0.0f, 0.0f}, {0x400, 90.0f, 80.0f}, {0x200, 180.0f, 160.0f}, {0x600, 180.0f, 160.0f}};
    // A CR LF line end draws and places its lines as a line feed alone does.
    for (const char* text : {"ab\ncdef", "ab\r\ncdef"})
    {
        for (const TCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.flags << " " << testing::PrintToString(std::string(text)));
            ClearDraws();
            Draw(text, RECT{0, 10, 200, 100}, c.flags);
            const auto corners = DrawnCorners();
            ASSERT_EQ(6u, corners.size());
            EXPECT_FLOAT_EQ(c.firstLineX + 1.0f, corners[0].first);
            EXPECT_FLOAT_EQ(10.0f + 2.0f, corners[0].second);
            EXPECT_FLOAT_EQ(c.secondLineX + 1.0f, corners[2].first);
            EXPECT_FLOAT_EQ(10.0f + kSmallLineHeight + 2.0f, corners[2].second);
            // The ink lies inside the measured box.
            RECT box{0, 10, 200, 100};
            m_pFont->MeasureText(text, -1, &box, c.flags);
            EXPECT_LE(static_cast<float>(box.left), corners[2].first);
        }
    }
}

// A draw right after a measure takes the measured layout: only when it is the same text with what its
// lines depend on unchanged. Each case measures something, changes one thing and draws; the glyphs must
// be those of the same draw after measuring something else.
TEST_F(FontLayoutTest, ADrawAfterAMeasureLaysTheTextOutAnewWhenAnythingItsLinesDependOnChanged)
{
    struct TCase
    {
        const char* name;
        const char* measured;
        LONG measuredWidth;
        DWORD measuredFlags;
        const char* drawn;
        LONG drawnWidth;
        DWORD drawnFlags;
        float drawnSpacing;
    };
    const TCase cases[] = {
        {"the same text", "ab\ncdef", 200, 0x400, "ab\ncdef", 200, 0x400, 0.0f},
        {"the buffer rewritten with a line feed", "ab cdef", 200, 0x400, "ab\ncdef", 200, 0x400, 0.0f},
        {"the buffer rewritten shorter", "ab cdef", 200, 0, "ab cd", 200, 0x400, 0.0f},
        {"wrapped in a narrower box", "ab cdef", 200, 0x10, "ab cdef", 45, 0x10, 0.0f},
        {"wrapping only when drawn", "ab cdef", 45, 0, "ab cdef", 45, 0x10, 0.0f},
        {"another letter spacing", "ab cdef", 200, 0x400, "ab cdef", 200, 0x400, 3.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        char buffer[32] = {};
        const auto draw = [&](const char* pszMeasured)
        {
            Bitmap().letterSpacing = 0.0f;
            std::strcpy(buffer, pszMeasured);
            RECT box{0, 0, c.measuredWidth, 500};
            m_pFont->MeasureText(buffer, -1, &box, c.measuredFlags);
            std::strcpy(buffer, c.drawn);
            Bitmap().letterSpacing = c.drawnSpacing;
            ClearDraws();
            Draw(buffer, RECT{0, 0, c.drawnWidth, 500}, c.drawnFlags);
            Bitmap().letterSpacing = 0.0f;
            return DrawnCorners();
        };
        const auto alone = draw("zz");
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(alone, draw(c.measured));
    }
}

TEST_F(FontLayoutTest, AMeasureRightAfterAnotherGivesTheBoxOfItsOwnTextBoxFlagsAndSpacing)
{
    // The text measured last is measured again without a look-up (a counter every frame): any change
    // of what the box depends on must give that text's own box.
    struct TCase
    {
        const char* name;
        const char* first;
        RECT firstBox;
        DWORD firstFlags;
        const char* second;
        RECT secondBox;
        DWORD secondFlags;
        float secondSpacing;
    };
    const TCase cases[] = {
        {"the same text", "ab", {0, 0, 200, 50}, 0x1400, "ab", {0, 0, 200, 50}, 0x1400, 0.0f},
        {"the buffer rewritten", "ab", {0, 0, 200, 50}, 0x1400, "abcd", {0, 0, 200, 50}, 0x1400, 0.0f},
        {"the box moved", "ab", {0, 0, 200, 50}, 0x1400, "ab", {30, 7, 230, 57}, 0x1400, 0.0f},
        {"the box widened", "ab", {0, 0, 200, 50}, 0x1400, "ab", {0, 0, 260, 50}, 0x1400, 0.0f},
        {"other flags", "ab", {0, 0, 200, 50}, 0x1400, "ab", {0, 0, 200, 50}, 0x200, 0.0f},
        {"wrapping in a narrow box", "ab cdef", {0, 0, 200, 500}, 0, "ab cdef", {0, 0, 45, 500}, 0x10, 0.0f},
        {"another letter spacing", "ab", {0, 0, 200, 50}, 0x1400, "ab", {0, 0, 200, 50}, 0x1400, 3.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        char buffer[32] = {};
        const auto measure = [&](const char* pszFirst)
        {
            Bitmap().letterSpacing = 0.0f;
            std::strcpy(buffer, pszFirst);
            RECT box = c.firstBox;
            m_pFont->MeasureText(buffer, -1, &box, c.firstFlags);
            std::strcpy(buffer, c.second);
            Bitmap().letterSpacing = c.secondSpacing;
            box = c.secondBox;
            m_pFont->MeasureText(buffer, -1, &box, c.secondFlags);
            Bitmap().letterSpacing = 0.0f;
            return std::vector<LONG>{box.left, box.top, box.right, box.bottom};
        };
        const auto alone = measure("zz");
        EXPECT_EQ(alone, measure(c.first));
        EXPECT_EQ(alone, measure(c.first)) << "measured a third time";
    }
}

TEST_F(FontLayoutTest, AGlyphQuadCoversItsRectangleWithTwoFreePixelsAroundIt)
{
    Draw("A", RECT{100, 50, 300, 100}, 0);
    const auto draws = Draws(D3D9LogKind::DrawPrimitiveUP);
    ASSERT_EQ(1u, draws.size());
    ASSERT_EQ(2u, draws[0].PrimitiveCount);
    EXPECT_EQ(20u, draws[0].VertexStride);
    ASSERT_EQ(6 * sizeof(TGlyphVertex), draws[0].VertexData.size());
    TGlyphVertex v[6];
    std::memcpy(v, draws[0].VertexData.data(), sizeof(v));
    // 'A' sits at (18, 66) on the 256 x 256 page, 8 x 12, offsets (1, 2).
    const float left = 17.5f / 256.0f;
    const float top = 65.5f / 256.0f;
    EXPECT_FLOAT_EQ(101.0f, v[0].x);
    EXPECT_FLOAT_EQ(52.0f, v[0].y);
    EXPECT_FLOAT_EQ(1.0f, v[0].z);
    EXPECT_FLOAT_EQ(left, v[0].u);
    EXPECT_FLOAT_EQ(top, v[0].v);
    EXPECT_FLOAT_EQ(111.0f, v[5].x);
    EXPECT_FLOAT_EQ(66.0f, v[5].y);
    EXPECT_FLOAT_EQ(left + 10.0f / 256.0f, v[5].u);
    EXPECT_FLOAT_EQ(top + 14.0f / 256.0f, v[5].v);
    // A B C, then C B D.
    EXPECT_FLOAT_EQ(v[1].x, v[4].x);
    EXPECT_FLOAT_EQ(v[2].y, v[3].y);
    EXPECT_FLOAT_EQ(v[0].x, v[2].x);
}

TEST_F(FontLayoutTest, The128thQuadDrawsTheBatchAndThe129thStartsANewOne)
{
    m_pFont->Begin();
    for (int i = 0; i < 127; ++i)
        AddGlyphQuad(0, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(127, GetGlyphBatchCount());
    EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty());
    AddGlyphQuad(0, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(0, GetGlyphBatchCount());
    ASSERT_EQ(1u, Draws(D3D9LogKind::DrawPrimitiveUP).size());
    EXPECT_EQ(256u, Draws(D3D9LogKind::DrawPrimitiveUP)[0].PrimitiveCount);
    AddGlyphQuad(0, 0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(1, GetGlyphBatchCount());
    m_pFont->End();
    const auto draws = Draws(D3D9LogKind::DrawPrimitiveUP);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(2u, draws[1].PrimitiveCount);
    EXPECT_NE(nullptr, draws[1].Declaration);
    // An empty batch draws nothing.
    FlushGlyphBatch();
    EXPECT_EQ(2u, Draws(D3D9LogKind::DrawPrimitiveUP).size());
}

TEST_F(FontLayoutTest, KerningAppliesOnlyForFirstCharactersUpTo255)
{
    TBitmapFont& font = Bitmap();
    font.encoding = kTextEncodingUTF16;
    const auto measure = [&](const std::u16string& text)
    { return MeasureLine(font, reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 2); };
    EXPECT_FLOAT_EQ(18.0f, measure(u"AV"));
    EXPECT_FLOAT_EQ(20.0f, measure(u"VA"));
    EXPECT_FLOAT_EQ(20.0f, measure(u"\u3042A"));
    EXPECT_FLOAT_EQ(-2.0f, Kerning(font, 'A', 'V'));
    EXPECT_FLOAT_EQ(0.0f, Kerning(font, 0x3042, 'A'));
    font.letterSpacing = 1.5f;
    EXPECT_FLOAT_EQ(21.0f, measure(u"AV"));
}

TEST_F(FontLayoutTest, ALoneLowSurrogateDrawsOneDefaultGlyphAndTheTextGoesOn)
{
    const std::u16string text = u"\xDE00"
                                u"A\U0001F600";
    RECT rect{0, 0, 300, 100};
    m_pFont->Begin();
    m_pFont->DrawTextW(text.c_str(), static_cast<int>(text.size()), &rect, 0, 0xFFFFFFFFu);
    m_pFont->End();
    const auto corners = DrawnCorners();
    ASSERT_EQ(3u, corners.size());
    // The default glyph is all zero: a quad at (0, 0) that advances by nothing.
    EXPECT_FLOAT_EQ(0.0f, corners[0].first);
    EXPECT_FLOAT_EQ(1.0f, corners[1].first);
    EXPECT_FLOAT_EQ(11.0f, corners[2].first);
    RECT box{0, 0, 300, 100};
    m_pFont->MeasureTextW(text.c_str(), -1, &box, 0);
    EXPECT_EQ(20, box.right);
}

TEST_F(FontLayoutTest, LineFeedLinesEndAtTheGivenHeightAndAlignEachLine)
{
    TBitmapFont& font = Bitmap();
    font.encoding = kTextEncodingBytes;
    m_pFont->Begin();
    const char text[] = "ab\ncdef";
    DrawLineFeedLines(font, 100.0f, 200.0f, 1.0f, reinterpret_cast<const std::uint8_t*>(text), 7,
                      kFontCentre);
    m_pFont->End();
    const auto corners = DrawnCorners();
    ASSERT_EQ(6u, corners.size());
    EXPECT_FLOAT_EQ(100.0f - 10.0f + 1.0f, corners[0].first);
    EXPECT_FLOAT_EQ(200.0f - kSmallLineHeight + 2.0f, corners[0].second);
    EXPECT_FLOAT_EQ(100.0f - 20.0f + 1.0f, corners[2].first);
    EXPECT_FLOAT_EQ(202.0f, corners[2].second);
}

// Placed glyphs are the quads the font batches for the same text, rectangle, flags and transform
// (every corner and page rectangle), and placing draws nothing and leaves the font's transform alone.
TEST_F(FontLayoutTest, PlacedGlyphsAreTheQuadsTheDrawBatchesAndNothingIsDrawn)
{
    auto& font = *static_cast<CCrossFontRenderer*>(m_pFont);
    const D3DXMATRIX moved(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 30.5f,
                           12.25f, 0.0f, 1.0f);
    const struct
    {
        const char* text;
        RECT rect;
        DWORD flags;
    } cases[] = {{"A", {100, 50, 300, 100}, 0},
                 {"AV AV", {0, 0, 400, 100}, 0x1400},
                 {"ab cd ef", {10, 5, 40, 300}, 0x410}};
    for (const auto& c : cases)
    {
        std::vector<TPlacedGlyph> placed;
        ASSERT_TRUE(font.PlaceText(c.text, -1, &c.rect, c.flags, moved, placed)) << c.text;
        EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty()) << c.text;
        EXPECT_EQ(0, GetGlyphBatchCount()) << c.text;
        EXPECT_FLOAT_EQ(1.0f, Bitmap().transform._11) << "the font's own transform is left alone";
        font.SetTransform(moved);
        Draw(c.text, c.rect, c.flags);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        font.SetTransform(identity);
        std::vector<TGlyphVertex> drawn;
        for (const D3D9DrawRecord& draw : Draws(D3D9LogKind::DrawPrimitiveUP))
        {
            const auto* vertices = reinterpret_cast<const TGlyphVertex*>(draw.VertexData.data());
            drawn.insert(drawn.end(), vertices, vertices + draw.PrimitiveCount * 3);
        }
        ClearDraws();
        ASSERT_EQ(6 * placed.size(), drawn.size()) << c.text;
        for (std::size_t i = 0; i < placed.size(); ++i)
        {
            // A B C, C B D: the first and last corners.
            const TGlyphVertex& a = drawn[6 * i];
            const TGlyphVertex& d = drawn[6 * i + 5];
            EXPECT_EQ(a.x, placed[i].x);
            EXPECT_EQ(a.y, placed[i].y);
            EXPECT_EQ(d.x, placed[i].x + placed[i].w);
            EXPECT_EQ(d.y, placed[i].y + placed[i].h);
            EXPECT_EQ(a.u, placed[i].left);
            EXPECT_EQ(a.v, placed[i].top);
            EXPECT_EQ(d.u, placed[i].right);
            EXPECT_EQ(d.v, placed[i].bottom);
            EXPECT_EQ(0, placed[i].page);
        }
    }
    // Inside the font's pass, and under a turning transform, nothing is placed.
    std::vector<TPlacedGlyph> placed;
    const RECT rect{0, 0, 100, 100};
    D3DXMATRIX turned = moved;
    turned._12 = 0.5f;
    EXPECT_FALSE(font.PlaceText("A", -1, &rect, 0, turned, placed));
    m_pFont->Begin();
    EXPECT_FALSE(font.PlaceText("A", -1, &rect, 0, moved, placed));
    m_pFont->End();
    EXPECT_TRUE(placed.empty());
}

// A line whose glyphs alternate between two pages is batched page by page, the page already bound
// first, each page's glyphs in the line's order and exactly where the font places them.
TEST_F(FontLayoutTest, ALineAcrossTwoPagesTakesOneDrawPerPageTheBoundPageFirst)
{
    const int index = AddTwoPageFont();
    ASSERT_GE(index, 0);
    auto& font = *static_cast<CCrossFontRenderer*>(GetFontByIndex(index));
    const RECT first{0, 0, 400, 100};
    const RECT second{0, 40, 400, 140};
    std::vector<TPlacedGlyph> expected;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    std::vector<TPlacedGlyph> secondLine;
    ASSERT_TRUE(font.PlaceText("AaBbCc", -1, &first, 0, identity, expected));
    ASSERT_TRUE(font.PlaceText("xyZ", -1, &second, 0, identity, secondLine));
    expected.insert(expected.end(), secondLine.begin(), secondLine.end());
    ClearDraws();
    font.Begin();
    font.DrawText("AaBbCc", -1, &first, 0, 0xFFFFFFFFu);
    // Page 1 is bound after the first line: the second line's "xy" join the batch before its "Z".
    font.DrawText("xyZ", -1, &second, 0, 0xFFFFFFFFu);
    font.End();
    const auto draws = Draws(D3D9LogKind::DrawPrimitiveUP);
    // A B C | a b c x y | Z
    const std::vector<std::vector<int>> byDraw = {{0, 2, 4}, {1, 3, 5, 6, 7}, {8}};
    ASSERT_EQ(byDraw.size(), draws.size());
    for (std::size_t d = 0; d < draws.size(); ++d)
    {
        ASSERT_EQ(2 * byDraw[d].size(), draws[d].PrimitiveCount) << "draw " << d;
        const auto* v = reinterpret_cast<const TGlyphVertex*>(draws[d].VertexData.data());
        for (std::size_t q = 0; q < byDraw[d].size(); ++q)
        {
            const TPlacedGlyph& g = expected[static_cast<std::size_t>(byDraw[d][q])];
            EXPECT_EQ(d == 1 ? 1 : 0, g.page) << "draw " << d << " quad " << q;
            EXPECT_EQ(g.x, v[6 * q].x) << "draw " << d << " quad " << q;
            EXPECT_EQ(g.y, v[6 * q].y) << "draw " << d << " quad " << q;
            EXPECT_EQ(g.left, v[6 * q].u) << "draw " << d << " quad " << q;
            EXPECT_EQ(g.bottom, v[6 * q + 5].v) << "draw " << d << " quad " << q;
        }
    }
    EXPECT_NE(draws[0].Textures[0], draws[1].Textures[0]);
    EXPECT_EQ(draws[0].Textures[0], draws[2].Textures[0]);
}

TEST_F(FontLayoutTest, GlyphsAreOnlyBatchedWhileTheFontIsActive)
{
    RECT rect{0, 0, 300, 100};
    m_pFont->DrawText("abc", -1, &rect, 0, 0xFFFFFFFFu);
    EXPECT_EQ(0, GetGlyphBatchCount());
    FlushGlyphBatch();
    EXPECT_TRUE(Draws(D3D9LogKind::DrawPrimitiveUP).empty());
}

} // namespace
