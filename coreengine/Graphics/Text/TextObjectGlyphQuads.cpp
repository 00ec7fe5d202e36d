// A direct text kept as quads of its own: the font lays the glyphs out once, and the text then draws
// like any picture of the interface, with the effect the pictures around it have just used.
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/FontText.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/Text/KeptGlyphs.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"

namespace
{
// Flattens the viewport to the four numbers the key compares; PrepareKeptGlyphs adds the depth
// range separately.
void CopyViewport(const D3DVIEWPORT9& viewport, DWORD (&out)[4])
{
    out[0] = viewport.X;
    out[1] = viewport.Y;
    out[2] = viewport.Width;
    out[3] = viewport.Height;
}

D3DVIEWPORT9 DeviceViewport()
{
    // These zeros are the answer when there is no device.
    D3DVIEWPORT9 viewport{};
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr)
        device->GetViewport(&viewport);
    return viewport;
}

// The page all the glyphs lie on, or -1 when they lie on several.
int SharedPage(const std::vector<TPlacedGlyph>& placed)
{
    // One differing page is enough to give up, because the layer draws with a single texture. An
    // empty list never enters the loop, so front() is not read for it.
    for (const TPlacedGlyph& glyph : placed)
        if (glyph.page != placed.front().page)
            return -1;
    return placed.empty() ? -1 : placed.front().page;
}

// A pixel of the font's viewport to normalised screen coordinates, as the font's projection takes it.
D3DXVECTOR3 Projected(const D3DXMATRIX& projection, float x, float y)
{
    // A row vector with z 0 and w 1 times the matrix: the third row drops out, and nothing is
    // divided by w, so the projection must be affine.
    return D3DXVECTOR3(x * projection._11 + y * projection._21 + projection._41,
                       x * projection._12 + y * projection._22 + projection._42, 0.0f);
}
} // namespace

int CTextObject::KeepGlyphQuads(CBaseEffect* pEffect, const char* pszTechnique)
{
    const D3DXHANDLE technique =
        pEffect && pszTechnique ? pEffect->GetTechniqueByName(pszTechnique) : nullptr;
    // Nothing has been changed up to here, so a failed lookup leaves the effect, the technique and
    // any kept quads as they were.
    if (!technique)
        return 0;
    // The effect goes first because a change of effect drops the object's own technique, which the
    // next line then stores.
    SetEffect(pEffect);
    m_hOwnTechnique = technique;
    m_pKept = std::make_unique<TKeptGlyphs>();
    return 1;
}

// Compares what the layout depends on with the key of the last layout, and lays the glyphs out
// again on a difference. False sends Draw to DrawDirect for this time; the record stays and the
// next Draw tries again.
bool CTextObject::PrepareKeptGlyphs()
{
    if (!m_pKept || m_pMaskTexture || m_pRenderTarget)
        return false;
    // The colour is left out of the key on purpose: SetColor writes it into the vertices of all
    // the glyphs, so a fade needs no new layout.
    TKeptGlyphsKey current;
    current.wide = m_bWideText;
    current.flags = m_dwFlags;
    current.scale = m_fScale;
    current.stretch = m_fStretchX;
    current.x = m_vPosition.x;
    current.y = m_vPosition.y;
    current.pFont = m_pFont;
    // Both viewports count: this one gives position and scale in PlaceDirect, the device's one
    // gives the projection in BuildKeptGlyphs.
    CopyViewport(GetTextGameServices().GetViewport(), current.textViewport);
    const D3DVIEWPORT9 device = DeviceViewport();
    CopyViewport(device, current.deviceViewport);
    current.depthRange[0] = device.MinZ;
    current.depthRange[1] = device.MaxZ;
    // Wide text is compared as raw bytes, so "Hi" counts as 4 of them; the key's wide field keeps
    // it apart from a narrow text with equal bytes.
    const std::string_view text =
        m_bWideText ? std::string_view(reinterpret_cast<const char*>(m_wszText),
                                       static_cast<std::size_t>(WideLength()) * sizeof(char16_t))
                    : std::string_view(m_strText.c_str());
    TKeptGlyphs& kept = *m_pKept;
    if (!kept.valid || !(current == kept.key) || text != kept.text)
    {
        // Cleared first, because a build that fails halfway has already overwritten parts of the
        // record; the old key must not vouch for them.
        kept.valid = false;
        // A font of another class gives null here, and its text stays with the font's own drawing.
        kept.pFont = dynamic_cast<CCrossFontRenderer*>(m_pFont);
        if (!kept.pFont || kept.pFont->IsPassOpen() || !BuildKeptGlyphs())
            return false;
        kept.key = current;
        kept.text.assign(text);
        kept.valid = true;
    }
    else if (kept.pFont->IsPassOpen())
        return false;
    // What measuring would have left, as the font's own drawing leaves it.
    m_rcText = kept.rcText;
    m_fUnitsPerPixelX = kept.unitsPerPixelX;
    m_fUnitsPerPixelY = kept.unitsPerPixelY;
    return true;
}

// Places the glyphs with the transform from PlaceDirect and turns each into four projected
// vertices of this layer. A text without glyphs succeeds with no new geometry, and Draw returns
// before rendering it.
bool CTextObject::BuildKeptGlyphs()
{
    CCrossFontRenderer* pFont = m_pKept->pFont;
    D3DXMATRIX transform;
    if (!pFont || !pFont->GetBitmapFont() || !PlaceDirect(transform))
        return false;
    std::vector<TPlacedGlyph>& placed = m_pKept->placed;
    const bool laidOut =
        m_bWideText ? pFont->PlaceTextW(m_wszText, WideLength(), &m_rcText, m_dwFlags, transform, placed)
                    : pFont->PlaceText(m_strText.c_str(), -1, &m_rcText, m_dwFlags, transform, placed);
    if (!laidOut)
        return false;
    // Saved because a later Draw with an unchanged key skips measuring and restores these values
    // from the record.
    m_pKept->rcText = m_rcText;
    m_pKept->unitsPerPixelX = m_fUnitsPerPixelX;
    m_pKept->unitsPerPixelY = m_fUnitsPerPixelY;
    m_pKept->empty = placed.empty();
    if (placed.empty())
        return true;
    const TBitmapFont& font = *pFont->GetBitmapFont();
    const int page = SharedPage(placed);
    // The sign is tested before the cast, which would turn -1 into a huge number.
    CTextureHandle* pPage =
        page >= 0 && static_cast<std::size_t>(page) < font.pages.size() ? font.pages[page] : nullptr;
    const auto quads = static_cast<unsigned>(placed.size());
    // Read before ReplaceGeometry, which can put new vertices in place of those that hold the
    // colour.
    const D3DCOLOR colour = m_pVertices ? m_pVertices[0].color : 0xFFFFFFFFu;
    // One glyph takes a quad of the shared pool, as the pictures around it do; its corners go round
    // in the pool's order, and every other glyph's follow it.
    const bool fits = m_nVertexCount == 4 * quads && m_bPooledQuad == (quads == 1 ? 1 : 0);
    // Indices have 16 bits: 16383 glyphs make 65532 vertices and pass, 16384 make 65536 and do
    // not. With one glyph per digit, a counter going from 41 to 42 reuses its 8 vertices, while 99
    // to 100 asks for 12.
    if (!pPage || 4 * quads > 0xFFFFu ||
        (!fits && !ReplaceGeometry(4 * quads, 2 * quads, quads == 1 ? 1 : 0)))
        return false;
    if (m_pTexture != pPage)
        SetTexture(pPage);
    const D3DXMATRIX projection = FontProjection(DeviceViewport());
    for (unsigned i = 0; i < quads; ++i)
    {
        // The corners start at the glyph's top-left, unlike the bottom-left start of SetPosition,
        // and the texture coordinates below follow the same order.
        const TPlacedGlyph& g = placed[i];
        const D3DXVECTOR3 corners[4] = {
            Projected(projection, g.x, g.y), Projected(projection, g.x + g.w, g.y),
            Projected(projection, g.x + g.w, g.y + g.h), Projected(projection, g.x, g.y + g.h)};
        const float uv[4][2] = {{g.left, g.top}, {g.right, g.top}, {g.right, g.bottom}, {g.left, g.bottom}};
        for (unsigned c = 0; c < 4; ++c)
            m_pVertices[4 * i + c] = TRenderVertex{corners[c].x, corners[c].y, corners[c].z, 0.0f, 0.0f, 1.0f,
                                                   colour,       uv[c][0],     uv[c][1],     0.0f, 0.0f};
        if (m_bPooledQuad)
            continue;
        // The six-index pattern moves on by four vertices per glyph: the third glyph, i = 2, adds
        // 8 and fills indices 12 to 17.
        for (unsigned k = 0; k < 6; ++k)
            m_pIndices[6 * i + k] = static_cast<std::uint16_t>(4 * i + gQuadIndices[k]);
    }
    UploadGeometry(1, 1);
    // The new corners have just gone up, so Draw need not upload them again.
    m_bVerticesChanged = 0;
    return true;
}
