#pragma once

// Where a mask texture lets everything through and where it lets nothing through: which of its texels
// are wholly opaque and which wholly transparent, kept as summed tables so that any box of them is
// answered at once. An interface layer lying wholly over the opaque part of its mask draws exactly as
// it would unmasked (the unmasked techniques cost far less per pixel on a software rasteriser); one
// lying wholly over the transparent part, blended by its alpha, leaves the screen as it was.

#include <cstdint>
#include <memory>
#include <vector>

class CWGraphicsTexture;

class CMaskCoverage
{
public:
    // A box of texture coordinates, in any order.
    struct TBox
    {
        float u0;
        float v0;
        float u1;
        float v1;
    };

    // The texture's first level, read back; a texture that cannot be read, or is not 32-bit ARGB,
    // leaves the coverage empty (nothing known).
    explicit CMaskCoverage(CWGraphicsTexture* pTexture);
    // The coverage of alpha values given row by row.
    CMaskCoverage(int nWidth, int nHeight, const std::vector<std::uint8_t>& alpha);

    const CWGraphicsTexture* GetTexture() const { return m_pTexture; }
    // Whether bilinear sampling with clamped edges anywhere in the box reads only opaque texels, or
    // only transparent ones; a margin of one texel takes up rounding.
    bool IsOpaqueOver(const TBox& box) const;
    bool IsClearOver(const TBox& box) const;

private:
    struct TTexels
    {
        int x0;
        int y0;
        int x1;
        int y1;
    };
    void Build(int nWidth, int nHeight, const std::uint8_t* pAlpha, int nStride, int nStep);
    // The texels bilinear sampling may read in the box, or false when nothing is known.
    bool TexelsUnder(const TBox& box, TTexels& texels) const;
    // The sum of a table's texels in the box of texels, inclusive.
    std::uint32_t SumOver(const std::vector<std::uint32_t>& sums, const TTexels& texels) const;

    const CWGraphicsTexture* m_pTexture = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // (width + 1) x (height + 1) running counts of the texels short of opaque, and of those not clear.
    std::vector<std::uint32_t> m_ShortOfOpaque;
    std::vector<std::uint32_t> m_NotClear;
};

// The coverage of a texture, shared by every layer masked with it while any of them holds it.
std::shared_ptr<const CMaskCoverage> SharedMaskCoverage(CWGraphicsTexture* pTexture);
