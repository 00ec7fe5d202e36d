/*
 * Turns byte ranges of text into lines, widths and glyph quads, and feeds those quads to the
 * shared glyph batch through the font's effect. Layout comes first: text is split into lines and
 * measured, then DrawLaidOut aligns each line and passes it to DrawLine, which either collects the
 * quads in pPlaced or batches them page by page. The state lives in TBitmapFont: BeginFontEffect
 * marks the font active and leaves a pass pending, the first batched line starts the effect, and
 * EndFontEffect flushes and closes it. Colour, transform and page belong to a whole batch, so
 * changing the value the effect holds flushes the waiting glyphs first.
 */
#include "coreengine/Graphics/Font/FontText.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/Font/TextCodec.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kSpace = 32;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
// Wrap width for text without the wrap flag. It is still a limit: an unwrapped line wider than
// 10000 pixels would break at a space.
constexpr float kUnboundedWidth = 10000.0f;
constexpr float kUnboundedHeight = 100000.0f;
constexpr float kLineDepth = 1.0f;

// A carriage return (the game's texts end lines with CR LF) takes neither a glyph nor room: the line
// feed after it breaks the line. A text's last character alone reads as a space.
int Decode(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length, std::size_t* pPosition)
{
    // The position must be below the length on entry. In "A\r\n" a call at byte 1 skips the return
    // and yields the line feed, leaving the position at 3, so callers see both bytes as one
    // character that starts at the return.
    int codePoint = DecodeTextCharacter(font.encoding, pText, length, pPosition);
    while (codePoint == kCarriageReturn && *pPosition < length)
        codePoint = DecodeTextCharacter(font.encoding, pText, length, pPosition);
    return codePoint == kCarriageReturn ? kSpace : codePoint;
}

// Only the glyph's own advance is scaled; the letter spacing is added in pixels as it stands.
float Advance(const TBitmapFont& font, int codePoint)
{
    return static_cast<float>(font.GlyphOf(codePoint).xAdvance) * font.scale + font.letterSpacing;
}

struct TLineSpan
{
    // Byte offsets into the text, with the end exclusive. The line feed that ends a line and the
    // spaces a wrap breaks at lie in no span.
    std::size_t start;
    std::size_t end;
    float wordWidths; // the words and one space between neighbours
};

// Walks the lines of the text for a maximum width, handing each finished line to `visit`; returns
// their number.
template <typename Visit>
int WalkLines(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length, float maxWidth,
              Visit visit)
{
    // Greedy wrapping, one word per round of the outer loop. With a maximum of 100, a space of 5
    // and words of 40, 50 and 30, the second word brings the line to 95; the third would make it
    // 130, so the line finishes at 95 and the next starts at 30. The width counts one space per
    // gap however many the text has, and no kerning across the gap.
    const float spaceWidth = Advance(font, kSpace);
    int lines = 0;
    std::size_t position = 0;
    std::size_t lineStart = 0;
    std::size_t lineEnd = 0;
    int words = 0;
    float width = 0.0f;
    const auto finish = [&](std::size_t end)
    {
        visit(TLineSpan{lineStart, end, width});
        ++lines;
        words = 0;
        width = 0.0f;
    };
    for (;;)
    {
        std::size_t wordStart = position;
        int codePoint = 0;
        std::size_t next = position;
        // Skips the spaces before the next word. On a line's first word they stay inside the span,
        // because lineStart is not moved; only a wrap moves it past them.
        while (wordStart < length)
        {
            next = wordStart;
            codePoint = Decode(font, pText, length, &next);
            if (codePoint != kSpace)
                break;
            wordStart = next;
        }
        // End of the text. Trailing spaces after a word are dropped, a rest made of spaces alone
        // still counts as a line, and nothing is added after a final line feed: "A\n" gives one
        // line and an empty text gives none.
        if (wordStart >= length)
        {
            if (words > 0)
                finish(lineEnd);
            else if (lineStart < length)
                finish(length);
            return lines;
        }
        // A line feed with no word before it finishes a blank line of width 0, so empty lines keep
        // their height in the layout.
        if (codePoint == kLineFeed)
        {
            finish(words > 0 ? lineEnd : wordStart);
            position = next;
            lineStart = next;
            continue;
        }
        std::size_t wordEnd = next;
        while (wordEnd < length)
        {
            std::size_t after = wordEnd;
            const int c = Decode(font, pText, length, &after);
            if (c == kSpace || c == kLineFeed)
                break;
            wordEnd = after;
        }
        const float wordWidth = MeasureLine(font, pText + wordStart, wordEnd - wordStart);
        // The words > 0 test keeps a word wider than the maximum on a line of its own, where it
        // overflows; without it an empty line would be finished first.
        if (words > 0 && width + spaceWidth + wordWidth > maxWidth)
        {
            finish(lineEnd);
            lineStart = wordStart;
        }
        width += (words > 0 ? spaceWidth : 0.0f) + wordWidth;
        ++words;
        lineEnd = wordEnd;
        position = wordEnd;
    }
}

// A parameter changed while the font is active reaches the pass at once; the glyphs waiting were
// laid out for the old value and are drawn first.
void CommitFontChange(TBitmapFont& font)
{
    if (font.effectBegun)
        font.pEffect->CommitChanges();
}

// When the transform is applied to the glyphs in PlaceLine, the effect gets the projection alone;
// multiplying the transform in here as well would apply it twice.
void WriteFontMatrix(TBitmapFont& font)
{
    if (font.transformOnGlyphs)
    {
        font.pEffect->SetMatrix(font.hMatrix, &font.projection);
        return;
    }
    D3DXMATRIX transform;
    D3DXMatrixMultiply(&transform, &font.transform, &font.projection);
    font.pEffect->SetMatrix(font.hMatrix, &transform);
}

// Begins the effect of an active font whose pass waits for its first glyph.
void BeginPendingPass(TBitmapFont& font)
{
    // Cleared before the attempt, so a Begin that fails is not tried again for every line until
    // the next BeginFontEffect. Parameters set while the pass was pending need no commit, as
    // BeginPass applies them.
    font.passPending = 0;
    UINT passes = 0;
    if (font.pEffect->Begin(&passes, kEffectNoSaving))
    {
        font.pEffect->BeginPass(0);
        font.effectBegun = 1;
    }
}

void BindPage(TBitmapFont& font, int page)
{
    // The waiting quads carry coordinates into the old page, so they must be drawn before the
    // texture changes. A page number outside the list binds a null texture.
    FlushGlyphBatch();
    CTextureHandle* handle =
        page >= 0 && static_cast<std::size_t>(page) < font.pages.size() ? font.pages[page] : nullptr;
    if (font.pEffect)
        font.pEffect->SetTexture(font.hPageTexture, handle ? handle->GetTexture() : nullptr);
    CommitFontChange(font);
    font.currentPage = page;
}
} // namespace

// The comparisons are exact: a matrix with even a tiny rotation left in it goes through the effect
// instead. _33 must be 1 and _43 must be 0 because PlaceLine transforms only x, y and the size,
// never the depth.
bool ScalesAndMovesOnly(const D3DXMATRIX& m)
{
    return m._12 == 0.0f && m._13 == 0.0f && m._14 == 0.0f && m._21 == 0.0f && m._23 == 0.0f &&
           m._24 == 0.0f && m._31 == 0.0f && m._32 == 0.0f && m._33 == 1.0f && m._34 == 0.0f &&
           m._43 == 0.0f && m._44 == 1.0f;
}

float Kerning(const TBitmapFont& font, int first, int second)
{
    // Pairs are only kept for first characters up to 255.
    if (first < 0 || first > 255 || !font.latin[first])
        return 0.0f;
    for (const TKerningPair& pair : font.latin[first]->kerning)
    {
        if (pair.second == second)
            return static_cast<float>(pair.amount) * font.scale;
    }
    return 0.0f;
}

// Steps through the text as PlaceLine does, so a change to advance or kerning must be made in both
// or aligned text shifts. Three glyphs of advance 10 with a letter spacing of 1 and a kerning of
// -2 between the first two give 11 - 2 + 11 + 11 = 31; the spacing after the last glyph counts
// too.
float MeasureLine(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length)
{
    if (!pText || length == 0)
        return 0.0f;
    std::size_t position = 0;
    int codePoint = Decode(font, pText, length, &position);
    float x = 0.0f;
    for (;;)
    {
        x += Advance(font, codePoint);
        if (position >= length)
            return x;
        const int next = Decode(font, pText, length, &position);
        x += Kerning(font, codePoint, next);
        codePoint = next;
    }
}

namespace
{
// The glyphs of one line as the font places them, in pixels of its viewport (the transform on the
// glyphs applied).
void PlaceLine(const TBitmapFont& font, float x, float y, const std::uint8_t* pText, std::size_t length,
               float spaceExtra, std::vector<TPlacedGlyph>& out)
{
    // Moves y from the top of the line to the base that the glyphs' vertical offsets are added to.
    y += static_cast<float>(font.base) * font.scale;
    const float pageWidth = static_cast<float>(font.pageWidth);
    const float pageHeight = static_cast<float>(font.pageHeight);
    std::size_t position = 0;
    int codePoint = Decode(font, pText, length, &position);
    for (;;)
    {
        const TGlyph& glyph = font.GlyphOf(codePoint);
        // Quad and texture area both grow by 2, which keeps one texel per pixel at scale 1. A
        // glyph at x 10 with width 8 on a page 256 wide samples from 9.5/256 to 19.5/256 and
        // covers 10 pixels.
        const float left = (static_cast<float>(glyph.x) - 0.5f) / pageWidth;
        const float top = (static_cast<float>(glyph.y) - 0.5f) / pageHeight;
        TPlacedGlyph placed{x + static_cast<float>(glyph.xOffset) * font.scale,
                            y + static_cast<float>(glyph.yOffset) * font.scale,
                            static_cast<float>(glyph.width + 2) * font.scale,
                            static_cast<float>(glyph.height + 2) * font.scale,
                            left,
                            top,
                            left + static_cast<float>(glyph.width + 2) / pageWidth,
                            top + static_cast<float>(glyph.height + 2) / pageHeight,
                            glyph.page};
        // Position is scaled and then moved, the size only scaled: with a scale of 2 and a move of
        // 5, x 20 becomes 45 and a width of 10 becomes 20.
        if (font.transformOnGlyphs)
        {
            const D3DXMATRIX& m = font.transform;
            placed.x = placed.x * m._11 + m._41;
            placed.y = placed.y * m._22 + m._42;
            placed.w *= m._11;
            placed.h *= m._22;
        }
        out.push_back(placed);
        x += static_cast<float>(glyph.xAdvance) * font.scale + font.letterSpacing;
        if (codePoint == kSpace)
            x += spaceExtra;
        if (position >= length)
            return;
        const int next = Decode(font, pText, length, &position);
        x += Kerning(font, codePoint, next);
        codePoint = next;
    }
}

// The first page the line reaches that has not been drawn yet; false when every page has.
bool NextPage(const std::vector<TPlacedGlyph>& glyphs, const std::vector<int>& drawnPages, int& page)
{
    for (const TPlacedGlyph& glyph : glyphs)
        if (std::find(drawnPages.begin(), drawnPages.end(), glyph.page) == drawnPages.end())
        {
            page = glyph.page;
            return true;
        }
    return false;
}

// Batches the line's glyphs page by page, the bound page's first: a line whose glyphs alternate between
// two pages costs two draws, not one per run. The glyphs of a line share one colour, and blending one
// colour over itself gives the same picture in either order.
void AddLineGlyphs(TBitmapFont& font, const std::vector<TPlacedGlyph>& glyphs, float z)
{
    // Kept between calls to reuse its storage, hence the clear.
    static std::vector<int> drawnPages;
    drawnPages.clear();
    int page = font.currentPage;
    const bool onBoundPage = std::any_of(glyphs.begin(), glyphs.end(),
                                         [page](const TPlacedGlyph& glyph) { return glyph.page == page; });
    // Starts with the first glyph's page when the bound page is not used; a line without glyphs
    // ends here.
    if (!onBoundPage && !NextPage(glyphs, drawnPages, page))
        return;
    do
    {
        // The page is bound before a pending pass begins, so the first texture is already set when
        // the effect starts. The last page stays bound and its quads stay batched, letting the
        // next line on that page join them.
        if (page != font.currentPage)
            BindPage(font, page);
        if (font.passPending)
            BeginPendingPass(font);
        for (const TPlacedGlyph& g : glyphs)
            if (g.page == page)
                AddGlyphQuad(g.x, g.y, z, g.w, g.h, g.left, g.top, g.right, g.bottom);
        drawnPages.push_back(page);
    } while (NextPage(glyphs, drawnPages, page));
}
} // namespace

void DrawLine(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText, std::size_t length,
              float spaceExtra)
{
    // Collecting into pPlaced works on a font that is not active; drawing does not. The length
    // check also guards Decode, which needs at least one byte.
    if ((!font.active && !font.pPlaced) || !pText || length == 0)
        return;
    if (font.pPlaced)
    {
        PlaceLine(font, x, y, pText, length, spaceExtra, *font.pPlaced);
        return;
    }
    // One thread draws text (the glyph batch is shared the same way).
    static std::vector<TPlacedGlyph> line;
    line.clear();
    PlaceLine(font, x, y, pText, length, spaceExtra, line);
    AddLineGlyphs(font, line, z);
}

void DrawLineAligned(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText,
                     std::size_t length, unsigned flags)
{
    if (flags & kFontRight)
        x -= MeasureLine(font, pText, length);
    else if (flags & kFontCentre)
        x -= MeasureLine(font, pText, length) * 0.5f;
    DrawLine(font, x, y, z, pText, length, 0.0f);
}

int LayoutLines(const TBitmapFont& font, TTextRect& box, const std::uint8_t* pText, std::size_t length)
{
    float widest = 0.0f;
    // The incoming box supplies only the wrap width; its bottom is not read. Each span is measured
    // again with MeasureLine, since wordWidths leaves out repeated spaces and the kerning around
    // them. A null text gives no lines and an empty box.
    const int lines = pText ? WalkLines(font, pText, length, box.right - box.left,
                                        [&](const TLineSpan& line) {
                                            widest = std::max(widest, MeasureLine(font, pText + line.start,
                                                                                  line.end - line.start));
                                        })
                            : 0;
    box.right = box.left + widest;
    box.bottom = box.top + static_cast<float>(font.lineHeight) * font.scale * static_cast<float>(lines);
    return lines;
}

TTextLayout LayOutText(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length,
                       float rectWidth, unsigned flags)
{
    TTextRect box{0.0f, 0.0f, (flags & kFontWordWrap) ? rectWidth : kUnboundedWidth, kUnboundedHeight};
    const int lines = LayoutLines(font, box, pText, length);
    // Rounded up because DrawLaidOut wraps the text again at this width: cutting 95.2 down to 95
    // could push a line's last word onto the next line.
    return TTextLayout{lines, std::ceil(box.right - box.left), std::ceil(box.bottom - box.top)};
}

void DrawInRect(TBitmapFont& font, const std::uint8_t* pText, std::size_t length, TTextRect& rect,
                unsigned flags, D3DCOLOR colour)
{
    DrawLaidOut(font, pText, length, rect, flags, colour,
                LayOutText(font, pText, length, rect.right - rect.left, flags));
}

void DrawLaidOut(TBitmapFont& font, const std::uint8_t* pText, std::size_t length, TTextRect& rect,
                 unsigned flags, D3DCOLOR colour, const TTextLayout& layout)
{
    // Measuring and placing leave the colour alone, as setting it could flush the batch and change
    // the effect.
    const bool measureOnly = (flags & kFontMeasureOnly) != 0;
    if (!measureOnly && !font.pPlaced)
        SetFontColour(font, colour);
    const float rectWidth = rect.right - rect.left;
    const float width = layout.width;
    const float height = layout.height;
    float y = rect.top;
    // Text larger than the rectangle gets a negative offset and spills over equally on both sides;
    // nothing is clipped here.
    if (flags & kFontCentreVertically)
        y = rect.top + (rect.bottom - rect.top - height) * 0.5f;
    float x = rect.left;
    if (flags & kFontRight)
        x = rect.right - width;
    else if (flags & kFontCentre)
        x = rect.left + (rectWidth - width) * 0.5f;
    if (measureOnly)
    {
        rect = TTextRect{x, y, x + width, y + height};
        return;
    }
    // An empty or null text has 0 lines and also comes this way, to be turned away by DrawLine.
    if (layout.lines <= 1)
    {
        DrawLine(font, x, y, kLineDepth, pText, length, 0.0f);
        return;
    }
    // The lines go into the box just measured, so what is drawn is what was measured.
    const float lineStep = static_cast<float>(font.lineHeight) * font.scale;
    WalkLines(font, pText, length, width,
              [&](const TLineSpan& line)
              {
                  // Lines are aligned inside the text's own block, which was already aligned in
                  // the rectangle: in a block 100 wide, a centred line of 60 starts 20 to the
                  // right of x.
                  float lineX = x;
                  if (flags & kFontRight)
                      lineX = x + width - line.wordWidths;
                  else if (flags & kFontCentre)
                      lineX = x + (width - line.wordWidths) * 0.5f;
                  DrawLine(font, lineX, y, kLineDepth, pText + line.start, line.end - line.start, 0.0f);
                  y += lineStep;
              });
}

void DrawLineFeedLines(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText,
                       std::size_t length, unsigned flags)
{
    if (!pText)
        return;
    // One more than the number of line feeds, so a final line feed does add an empty line here,
    // unlike in WalkLines. The count is needed first because the block grows upwards from y: three
    // lines with a step of 20 and y 100 go to 60, 80 and 100.
    int lineCount = 1;
    for (std::size_t position = 0; position < length;)
    {
        if (Decode(font, pText, length, &position) == kLineFeed)
            ++lineCount;
    }
    const float lineStep = static_cast<float>(font.lineHeight) * font.scale;
    float lineY = y - lineStep * static_cast<float>(lineCount - 1);
    std::size_t lineStart = 0;
    for (std::size_t position = 0;;)
    {
        // The position before decoding is the line's end, which keeps a carriage return and line
        // feed out of the drawn range.
        const std::size_t at = position;
        const bool atEnd = position >= length;
        if (atEnd || Decode(font, pText, length, &position) == kLineFeed)
        {
            DrawLineAligned(font, x, lineY, z, pText + lineStart, at - lineStart, flags);
            if (atEnd)
                return;
            lineY += lineStep;
            lineStart = position;
        }
    }
}

void SetFontColour(TBitmapFont& font, D3DCOLOR colour)
{
    // Lines of one colour in one pass (a menu's, a printer's) leave the pass alone.
    if (font.active && font.colourInPass && colour == font.colour)
        return;
    // Flushed before the effect's colour changes, since the colour is one parameter for the whole
    // batch.
    if (font.active)
        FlushGlyphBatch();
    font.colour = colour;
    if (font.pEffect)
    {
        // A D3DCOLOR holds alpha in the top byte, then red, green and blue; the vector is in red,
        // green, blue, alpha order. 0x80FF0000 becomes (1, 0, 0, 0.502).
        const D3DXVECTOR4 rgba(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                               static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                               static_cast<float>(colour & 0xFF) / 255.0f,
                               static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
        font.pEffect->SetVector(font.hColour, &rgba);
    }
    if (font.active)
    {
        CommitFontChange(font);
        font.colourInPass = 1;
    }
}

void SetFontTransform(TBitmapFont& font, const D3DXMATRIX& transform)
{
    // Glyphs batched under a transform on the glyphs already carry it; the effect's matrix changes only
    // for other transforms.
    const int onGlyphs = ScalesAndMovesOnly(transform) ? 1 : 0;
    // False only when the old and the new transform both go on the glyphs: the effect holds the
    // bare projection in both cases, so texts at different places can share one batch.
    const bool matrixChanges = !(onGlyphs && font.transformOnGlyphs);
    if (font.active && matrixChanges)
        FlushGlyphBatch();
    font.transform = transform;
    // Must be stored before WriteFontMatrix, which reads it to choose the matrix. On an inactive
    // font both values just wait for BeginFontEffect.
    font.transformOnGlyphs = onGlyphs;
    if (font.active && font.pEffect && matrixChanges)
    {
        WriteFontMatrix(font);
        CommitFontChange(font);
    }
}

D3DXMATRIX FontProjection(const D3DVIEWPORT9& viewport)
{
    const float minZ = viewport.MinZ;
    // An orthographic projection divides by the depth range, so an empty or reversed range is
    // widened to 1.
    const float maxZ = viewport.MaxZ > viewport.MinZ ? viewport.MaxZ : viewport.MinZ + 1.0f;
    const float left = static_cast<float>(viewport.X);
    const float top = static_cast<float>(viewport.Y);
    D3DXMATRIX projection;
    // Bottom and top are passed so that y runs downwards: in an 800 by 600 viewport at the origin,
    // (0, 0) maps to (-1, 1) and (800, 600) to (1, -1).
    D3DXMatrixOrthoOffCenterLH(&projection, left, left + static_cast<float>(viewport.Width),
                               top + static_cast<float>(viewport.Height), top, minZ, maxZ);
    return projection;
}

void BeginFontEffect(TBitmapFont& font)
{
    // Calls are not counted: a second one changes nothing, and the first EndFontEffect closes the
    // font.
    if (font.active)
        return;
    font.active = 1;
    // Any other scale has to be set after this call.
    font.scale = 1.0f;
    // Another font may have set the shared effect's colour and page since this one last drew.
    font.colourInPass = 0;
    // No page counts as bound, so the first glyph with a real page binds its texture.
    font.currentPage = -1;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!font.pEffect || !device)
        return;
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    // The viewport is read once here; a viewport changed while the font is active does not reach
    // the projection.
    font.projection = FontProjection(viewport);
    WriteFontMatrix(font);
    font.passPending = 1;
}

void EndFontEffect(TBitmapFont& font)
{
    if (!font.active)
        return;
    font.active = 0;
    font.passPending = 0;
    // The last quads must be drawn while the pass is still open, so the flush comes before
    // EndPass.
    FlushGlyphBatch();
    // Not set when no glyph was batched or Begin failed; there is then no pass to end.
    if (font.effectBegun)
    {
        font.pEffect->EndPass();
        font.pEffect->End();
        font.effectBegun = 0;
    }
}
