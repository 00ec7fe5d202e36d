#pragma once

// The on-screen element of every text, icon and small clip: a graphics layer whose quad is placed in
// normalised screen coordinates (x -1 at the left to 1 at the right, y -1 at the bottom to 1 at the
// top) and shows one of four contents: a text a bitmap font draws straight to the screen, a text
// rendered into the game's shared text target and mapped onto the quad, a texture, or a clip.
//
// Text objects come from a pool of 512 records of their own (new yields null when it is full). Owners
// write the public placement fields (scale, stretch, zoom, yaw, direction, position, blend mode,
// colour scale, aspect and full-texture flags) before SetPosition or Draw. Main thread only.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <memory>

class CBaseRenderTarget;
class CFontRenderer;
class CTextureHandle;
class CVideoWrapper;
struct TKeptGlyphs;

inline constexpr int kTextObjectPoolSize = 512;
// Wide text holds this many units with its terminator.
inline constexpr int kTextObjectWideCapacity = 512;

// The engine's text flags as text objects read them (fonts read the first four).
inline constexpr DWORD kTextWordBreak = 0x10;
inline constexpr DWORD kTextRight = 0x200;
inline constexpr DWORD kTextCentreX = 0x400;
inline constexpr DWORD kTextCentreY = 0x1000;
inline constexpr DWORD kTextMirrorX = 0x10000;
inline constexpr DWORD kTextMirrorY = 0x20000;

struct TClipRect
{
    float minX;
    float minY;
    float maxX;
    float maxY;
};

class CTextObject : public CGraphicsLayer
{
public:
    // One record of the text-object pool (the size is that of a text object; a larger object is
    // refused); null when all 512 are taken.
    static void* Alloc(std::size_t size) noexcept;
    static void Free(void* pObject) noexcept;
    static void* operator new(std::size_t size) noexcept { return Alloc(size); }
    static void operator delete(void* pObject) noexcept { Free(pObject); }

    // A layer with the defaults: no content, flags 0x1400, white, no clipping.
    CTextObject();
    // Lets go of texture and effect, deletes an owned clip and forgets font and target.
    ~CTextObject() override;

    // The font of the font list at the index, drawn straight to the screen; null past the list.
    CFontRenderer* SetFont(int fontIndex);
    // The font, rendered into the game's shared text target, whose texture the quad shows; the
    // columns and rows change nothing. Without the font only the font is forgotten.
    void SetFontWithSharedTarget(int columns, int rows, int fontIndex);
    // The narrow text; a change (letter case counts) or a switch from wide text marks the text changed.
    // Only a change copies it: a text set again every frame costs no allocation.
    void SetText(const char* pszText);
    void SetText(const String& text) { SetText(text.c_str()); }
    // The wide text, cut to 511 units on a character boundary; null empties it and switches to wide
    // text without marking a change. Returns 0.
    int SetTextW(const char16_t* pText);
    // Returns the flags; a change marks the text changed.
    DWORD SetFlags(DWORD flags);
    // The colour of every corner.
    void SetColor(D3DCOLOR colour);
    // Corners are clamped into it from the next SetPosition on.
    void SetClipRect(const D3DXVECTOR2& minimum, const D3DXVECTOR2& maximum);
    void SetMaskTexture(CTextureHandle* pMask) { m_pMaskTexture = pMask; }
    CTextureHandle* GetMaskTexture() const { return m_pMaskTexture; }
    // Shows the texture with the game's video effect.
    void SetImage(CTextureHandle* pTexture);
    // A technique handle belongs to one effect: another effect drops the object's own technique.
    int SetEffect(CBaseEffect* pEffect) override;
    // Shows the clip (not owned) paused on its first frame, playing once when started.
    void SetVideo(CVideoWrapper* pVideo);
    // Opens the clip under the game's video folder and shows it (owned), paused, playing once.
    void PlayVideoFile(const String& name);

    // Places the quad at the position (normalised screen coordinates) along the direction (null: the
    // stored one), by the flags' alignment, mirrored, zoomed, clamped and turned.
    void SetPosition(const D3DXVECTOR3& position, const D3DXVECTOR3* pDirection);
    // The position of a pixel of a 1280 x 720 screen.
    void SetPixelPosition(int x, int y, const D3DXVECTOR3* pDirection);
    // Moves the position right by the offset plus the text's width, and places the quad there.
    void SetScrollOffset(float offset);
    // Renders the text into the target and maps it onto the quad; only measures it without a target.
    void RenderText();
    // For a text drawn through its target: lays it out as Draw would leave it (its box, the quad's
    // texture coordinates and corners) without drawing, for an owner whose drawing would not show but
    // who sizes the text by its box later. Nothing for other texts.
    void LayOutText();
    // A text the font draws straight to the screen and that is drawn the same frame after frame (a
    // counter) keeps the font's glyph quads as quads of its own, laid out again only when the text, its
    // flags, scale, stretch, position, font or the viewport change, and draws them in one go as a
    // picture of the font's page with the effect's technique (one that shows the texture times the
    // vertex colour in normalised screen coordinates, as the interface's plain picture technique does):
    // the pixels are those of the font's own drawing. Inside an open pass of the font, with a mask or
    // with glyphs on several pages the text is drawn by the font as before. 0 (nothing kept) without
    // the effect's technique.
    int KeepGlyphQuads(CBaseEffect* pEffect, const char* pszTechnique);
    int KeepsGlyphQuads() const { return m_pKept != nullptr; }
    // Draws the content; returns 1.
    virtual int Draw();

    void OnLostDevice() override;
    void OnResetDevice() override;

    CFontRenderer* GetFont() const { return m_pFont; }
    CBaseRenderTarget* GetRenderTarget() const { return m_pRenderTarget; }
    const RECT& GetTextRect() const { return m_rcText; }
    // Owners that size a picture to a frame of their own (a bar filling a board) set the rectangle.
    void SetTextRect(const RECT& rect) { m_rcText = rect; }
    const char16_t* GetWideText() const { return m_wszText; }
    const String& GetText() const { return m_strText; }
    int IsWideText() const { return m_bWideText; }
    int IsTextChanged() const { return m_bTextChanged; }
    int AreVerticesChanged() const { return m_bVerticesChanged; }
    int IsDirectDraw() const { return m_bDirectDraw; }
    int OwnsVideo() const { return m_bOwnsVideo; }
    DWORD GetFlags() const { return m_dwFlags; }
    const TClipRect& GetClipRect() const { return m_rcClip; }
    float GetUnitsPerPixelX() const { return m_fUnitsPerPixelX; }
    float GetUnitsPerPixelY() const { return m_fUnitsPerPixelY; }
    int GetTargetWidth() const { return m_nTargetWidth; }
    int GetTargetHeight() const { return m_nTargetHeight; }
    // The technique chosen for the shown picture or clip (null: the effect's current one).
    D3DXHANDLE GetOwnTechnique() const { return m_hOwnTechnique; }
    // Owners that choose the technique of the shared effect themselves (interface layers) set it.
    void SetOwnTechnique(D3DXHANDLE technique) { m_hOwnTechnique = technique; }
    // Owners that move the corners themselves (a bar's fill) have them uploaded at the next draw, or
    // upload them at once.
    void MarkVerticesChanged() { m_bVerticesChanged = 1; }
    void UploadChangedVertices();
    // The whole texture over the quad, u 0 to 1 from its left to its right edge in the corner order
    // SetPosition uses, without the half-texel offsets of a layer placement (a bar fills along u).
    void MapWholeTexture();
    // The corner positions as SetPosition left them (index 0 to 3).
    D3DXVECTOR3 GetCorner(int index) const;

    // Placement and drawing fields owners write directly; those a placement reads last, next to the
    // private ones it reads (a moving tree places hundreds of objects a step).
    int m_nBlendMode = 0; // 0 alpha blending, 1 additive, others: blending on, factors as they are
    D3DXVECTOR4 m_vScaleColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Kept for owners that start a shown clip later; the object never reads it.
    int m_bActivated = 1;
    float m_fVideoStartTime = 0.0f;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vDirection{1.0f, 0.0f, 0.0f};
    // Half the size of one text pixel in normalised screen units.
    float m_fScale = 1.0f;
    float m_fStretchX = 1.0f;
    float m_fZoom = 1.0f;
    float m_fYaw = 0.0f;
    int m_bFullTextureUV = 0;
    int m_bAspectCorrect = 0;

private:
    // Measures a direct text and works out where the font draws it (the text rectangle, the units per
    // pixel and the font's transform); false without a font.
    bool PlaceDirect(D3DXMATRIX& transform);
    // Whether the text's ink shows: ink without alpha leaves the screen as it was under both alpha
    // blend modes.
    bool HasVisibleInk() const;
    void DrawDirect();
    // The text's box in its target, from the font.
    void MeasureInTarget();
    // Clears the box's part of the shared target and draws the text there.
    void DrawIntoTarget();
    // Widens the box by the margin and maps that part of the target onto the quad.
    void MapTextBox();
    // Whether the quad shows the whole target rather than the text's box.
    bool WholeTargetShown() const;
    // Whether the shared target still holds this text, drawn from what it is now, in its box.
    bool TargetHoldsThisText() const;
    // The shared target's drawing is no longer known to be the text's (null: anyone's).
    static void ForgetTargetDrawing(const CTextObject* pText);
    // Makes the kept glyph quads ready to draw as the picture; false when the font must draw the text.
    bool PrepareKeptGlyphs();
    bool BuildKeptGlyphs();
    void ApplyBlendStates() const;
    void SetVideoContent(CVideoWrapper* pVideo, int owned, const char* technique);
    void SelectOwnTechnique();
    void WriteTextureCoordinates(const float uv[4][2]);
    // The wide text's units before its terminator, so that a font need not count them again.
    int WideLength() const { return m_nWideLength; }

    // What a placement reads and writes first, next to the public placement fields; the texts last.
    float m_fUnitsPerPixelX = 0.0f;
    float m_fUnitsPerPixelY = 0.0f;
    TClipRect m_rcClip;
    RECT m_rcText{0, 0, 0, 0};
    DWORD m_dwFlags = kTextCentreX | kTextCentreY;
    int m_bVerticesChanged = 0;
    int m_bTextChanged = 0;
    int m_bDirectDraw = 0;
    CFontRenderer* m_pFont = nullptr;
    CBaseRenderTarget* m_pRenderTarget = nullptr; // not owned
    D3DXHANDLE m_hScaleColor = nullptr;
    CBaseEffect* m_pScaleColorEffect = nullptr; // the effect m_hScaleColor belongs to
    // The technique this object draws with on the shared effect (null: the effect's current one).
    D3DXHANDLE m_hOwnTechnique = nullptr;
    CTextureHandle* m_pMaskTexture = nullptr;
    int m_nTargetWidth = 0;
    int m_nTargetHeight = 0;
    int m_bWideText = 0;
    int m_nWideLength = 0;
    std::unique_ptr<TKeptGlyphs> m_pKept;
    String m_strText;
    char16_t m_wszText[kTextObjectWideCapacity] = {};
};
