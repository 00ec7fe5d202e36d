#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>
#include <vector>

// The part of the level a picture shows: a rectangle in level units (y up).
struct TLevelView
{
    float fMinX = -50.0f;
    float fMinY = -50.0f;
    float fMaxX = 1970.0f;
    float fMaxY = 1130.0f;
};

// A small software picture for looking at a level without a graphics device: RGBA pixels, row 0 at
// the top, and the drawing the scene pictures need (one-pixel lines and filled discs) given in level
// units. Everything is clipped to the picture, so any coordinates are safe to draw.
class CSceneRaster
{
public:
    // Colours are 0xRRGGBBAA.
    CSceneRaster(int nWidth, int nHeight, const TLevelView& view);

    void Clear(std::uint32_t dwColor);
    void DrawLine(const D3DXVECTOR2& a, const D3DXVECTOR2& b, std::uint32_t dwColor);
    // A disc of the given radius in level units; at least one pixel.
    void FillDisc(const D3DXVECTOR2& centre, float fRadius, std::uint32_t dwColor);

    // The picture position of a level point (pixel centres at whole numbers).
    D3DXVECTOR2 ToPixel(const D3DXVECTOR2& level) const;
    // 0 outside the picture.
    std::uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t dwColor);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Rows top to bottom, four bytes R, G, B, A per pixel.
    const std::uint8_t* GetBytes() const { return m_Bytes.data(); }

private:
    bool ClipToPicture(D3DXVECTOR2& a, D3DXVECTOR2& b) const;

    int m_nWidth;
    int m_nHeight;
    TLevelView m_View;
    float m_fScaleX;
    float m_fScaleY;
    std::vector<std::uint8_t> m_Bytes;
};
