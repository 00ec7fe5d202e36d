#pragma once

// The font interface every text of the game is drawn through, and its one implementation over a
// bitmap font and the effect "Font.fx". Rectangles are pixels of the current viewport (y downwards);
// flags are the engine's text flags (0x10 wrap, 0x200 right, 0x400 centred, 0x1000 centred
// vertically). A length of 0 or less means the whole zero-terminated text. Callers bracket drawing
// with Begin and End.

#include "coreengine/Graphics/Font/MeasuredBoxCache.h"
#include "coreengine/Graphics/Font/TextLayout.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseEffect;
class CTextureHandle;
struct TBitmapFont;
struct TPlacedGlyph;
typedef const char* D3DXHANDLE;

class CFontRenderer
{
public:
    CFontRenderer() = default;
    virtual ~CFontRenderer() = default;
    CFontRenderer(const CFontRenderer&) = delete;
    CFontRenderer& operator=(const CFontRenderer&) = delete;

    // 1 when the font is ready to draw.
    virtual int Initialize(const String& name, int size, int charWidth, float spacing);
    virtual void Begin() {}
    virtual void SetTransform(const D3DXMATRIX&) {}
    virtual void End() {}
    virtual void DrawText(const char*, int, const RECT*, DWORD, D3DCOLOR) {}
    virtual void DrawTextW(const char16_t*, int, const RECT*, DWORD, D3DCOLOR) {}
    // The rectangle is the layout box on the way in and the box the text takes on the way out.
    virtual void MeasureText(const char*, int, RECT*, DWORD) {}
    virtual void MeasureTextW(const char16_t*, int, RECT*, DWORD) {}
    // Nothing calls it and no font needs it.
    virtual void Reserved(int, int) {}
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    // The mask the next Begin draws through; null for none.
    virtual void SetMaskTexture(CTextureHandle*) {}

    int GetSize() const { return m_nSize; }
    int GetCharWidth() const { return m_nCharWidth; }

protected:
    int m_nSize = 0;      // the size the font was made with: the line size of text objects
    int m_nCharWidth = 0; // the nominal character width
};

class CCrossFontRenderer : public CFontRenderer
{
public:
    CCrossFontRenderer() = default;
    ~CCrossFontRenderer() override;

    // Needs the effect "Font.fx" with its technique "RenderFont", and the file "Fonts/<name><size>.fnt"
    // of the data folder.
    int Initialize(const String& name, int size, int charWidth, float spacing) override;
    // Turns depth testing off, picks the plain or masked technique and begins the effect. A Begin
    // inside an open Begin and End keeps the pass (switching technique or mask if they changed), so
    // that several texts (a menu's lines) share it; the outermost End ends it.
    void Begin() override;
    // Glyphs batched before keep the old transform.
    void SetTransform(const D3DXMATRIX& transform) override;
    void End() override;
    void DrawText(const char* pText, int length, const RECT* pRect, DWORD flags, D3DCOLOR colour) override;
    void DrawTextW(const char16_t* pText, int length, const RECT* pRect, DWORD flags,
                   D3DCOLOR colour) override;
    // The box is written back truncated towards zero.
    void MeasureText(const char* pText, int length, RECT* pRect, DWORD flags) override;
    void MeasureTextW(const char16_t* pText, int length, RECT* pRect, DWORD flags) override;
    void SetMaskTexture(CTextureHandle* pMask) override { m_pMaskTexture = pMask; }
    // The glyph quads DrawText (DrawTextW) would batch for the text in the rectangle after a Begin,
    // under a transform that only scales and moves, written to `placed` instead of drawn. Neither the
    // effect nor the device is touched, and the font's transform is left as it was. False, with nothing
    // written, inside a Begin and End or for another transform.
    bool PlaceText(const char* pText, int length, const RECT* pRect, DWORD flags, const D3DXMATRIX& transform,
                   std::vector<TPlacedGlyph>& placed);
    bool PlaceTextW(const char16_t* pText, int length, const RECT* pRect, DWORD flags,
                    const D3DXMATRIX& transform, std::vector<TPlacedGlyph>& placed);

    // Inside a Begin and End: texts drawn now share the font's pass.
    bool IsPassOpen() const { return m_nOpen > 0; }
    TBitmapFont* GetBitmapFont() const { return m_pFont; }
    CBaseEffect* GetEffect() const { return m_pEffect; }

    // Boxes measured so far (tests).
    std::size_t GetMeasuredCount() const { return m_Measured.GetCount(); }

private:
    // The common body of the four entry points; length in bytes.
    void Layout(const void* pText, std::size_t bytes, int encoding, RECT* pRect, unsigned fontFlags,
                D3DCOLOR colour);
    // Measures through the box of the text measured last, else through the cache of measured boxes.
    void Measure(const void* pText, std::size_t bytes, int encoding, RECT* pRect, unsigned fontFlags);
    bool Place(const void* pText, std::size_t bytes, int encoding, const RECT* pRect, DWORD flags,
               const D3DXMATRIX& transform, std::vector<TPlacedGlyph>& placed);
    void MeasureAnew(const void* pText, std::size_t bytes, int encoding, RECT* pRect, unsigned fontFlags);
    // Keeps the layout of the text measured last: a text object draws what it has just measured, and
    // the draw takes that layout instead of laying the text out again.
    void RememberMeasured(const void* pText, std::size_t bytes, int encoding, float rectWidth,
                          unsigned fontFlags, const TTextLayout& layout);
    // The layout of the text measured last when it is this text, in this encoding, with these flags
    // and the font's present scale and spacing (and the same width when it wraps); null otherwise.
    const TTextLayout* MeasuredLayout(const void* pText, std::size_t bytes, int encoding, float rectWidth,
                                      unsigned fontFlags) const;
    static std::size_t TextBytes(const void* pText, int length, int encoding);
    bool IsMasked() const { return m_pMaskTexture && m_hMaskedTechnique; }
    // The technique the mask asks for, with the mask bound to the effect.
    D3DXHANDLE ChooseTechnique();

    TBitmapFont* m_pFont = nullptr;           // owned
    CBaseEffect* m_pEffect = nullptr;         // the font's effect; no reference of its own
    CTextureHandle* m_pMaskTexture = nullptr; // not owned
    D3DXHANDLE m_hMaskTexture = nullptr;
    D3DXHANDLE m_hTechnique = nullptr;
    D3DXHANDLE m_hMaskedTechnique = nullptr;
    // Begins not yet ended, and the technique and mask of the open pass.
    int m_nOpen = 0;
    D3DXHANDLE m_hOpenTechnique = nullptr;
    CTextureHandle* m_pOpenMask = nullptr;
    // Menus and the HUD measure the same few texts every frame.
    CMeasuredBoxCache m_Measured;
    // The text measured last (its bytes, and what its layout depends on) and its layout.
    struct TLastMeasured
    {
        bool valid = false;
        std::string text;
        int encoding = 0;
        unsigned flags = 0;
        float rectWidth = 0.0f;
        float scale = 0.0f;
        float spacing = 0.0f;
        TTextLayout layout{};
        // The layout box it was measured in and the box it took: the same text measured again in the
        // same box (a counter every frame) takes it without a look-up.
        bool boxKnown = false;
        RECT layoutBox{};
        RECT box{};
    };
    TLastMeasured m_Last;
};
