/*
 * Counts the texels of a mask that are not opaque and those that are not clear, so that a question
 * about a box costs four table reads whatever its size. A constructor hands the alpha values to
 * Build, which fills both tables once. IsOpaqueOver and IsClearOver turn the box into a range of
 * texels and ask whether its count is zero. Empty tables mean that nothing is known, and both then
 * answer false. SharedMaskCoverage lets layers with the same texture use one object.
 */
#include "powder/GUI/MaskCoverage.h"

#include "coreengine/Graphics/GraphicsResource.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr std::uint8_t kOpaque = 0xFF;
constexpr std::uint8_t kClear = 0x00;
constexpr int kArgbAlphaByte = 3;
constexpr int kArgbBytes = 4;
// Far outside the texture the clamped edge is what is read; the bound keeps the texel sums in range.
constexpr float kFarCoordinate = 4.0f;

// Gives the lower of the two texels a bilinear sample blends on one axis: 0.5 across 8 texels is 4
// - 0.5 = 3.5, so 3, and the other is 4. The result can lie outside the texture, so the caller
// clamps it.
int TexelBelow(float fCoordinate, int nSize)
{
    const float fBounded = std::clamp(fCoordinate, -kFarCoordinate, kFarCoordinate);
    return static_cast<int>(std::floor(fBounded * static_cast<float>(nSize) - 0.5f));
}
} // namespace

CMaskCoverage::CMaskCoverage(CWGraphicsTexture* pTexture) : m_pTexture(pTexture)
{
    D3DSURFACE_DESC desc{};
    if (!pTexture || FAILED(pTexture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8)
        return;
    D3DLOCKED_RECT locked{};
    if (!pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) || !locked.pBits)
        return;
    // The start is moved on to the first alpha byte, so Build goes from alpha to alpha in steps of
    // 4 bytes and from row to row by the pitch.
    Build(static_cast<int>(desc.Width), static_cast<int>(desc.Height),
          static_cast<const std::uint8_t*>(locked.pBits) + kArgbAlphaByte, locked.Pitch, kArgbBytes);
    pTexture->UnlockRect(0);
}

CMaskCoverage::CMaskCoverage(int nWidth, int nHeight, const std::vector<std::uint8_t>& alpha)
{
    if (nWidth > 0 && nHeight > 0 &&
        alpha.size() >= static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(nHeight))
        Build(nWidth, nHeight, alpha.data(), nWidth, 1);
}

void CMaskCoverage::Build(int nWidth, int nHeight, const std::uint8_t* pAlpha, int nStride, int nStep)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    const std::size_t columns = static_cast<std::size_t>(nWidth) + 1;
    const std::size_t size = columns * (static_cast<std::size_t>(nHeight) + 1);
    m_ShortOfOpaque.assign(size, 0u);
    m_NotClear.assign(size, 0u);
    for (std::size_t y = 0; y < static_cast<std::size_t>(nHeight); ++y)
    {
        const std::uint8_t* pRow = pAlpha + static_cast<std::ptrdiff_t>(y) * nStride;
        std::uint32_t rowShort = 0;
        std::uint32_t rowNotClear = 0;
        for (std::size_t x = 0; x < static_cast<std::size_t>(nWidth); ++x)
        {
            const std::uint8_t alpha = pRow[static_cast<std::ptrdiff_t>(x) * nStep];
            rowShort += alpha == kOpaque ? 0u : 1u;
            rowNotClear += alpha == kClear ? 0u : 1u;
            // Row 0 and column 0 stay zero. Each other entry counts all texels above and to the
            // left of it: the entry one row up plus this row's running count.
            m_ShortOfOpaque[(y + 1) * columns + x + 1] = m_ShortOfOpaque[y * columns + x + 1] + rowShort;
            m_NotClear[(y + 1) * columns + x + 1] = m_NotClear[y * columns + x + 1] + rowNotClear;
        }
    }
}

bool CMaskCoverage::TexelsUnder(const TBox& box, TTexels& texels) const
{
    if (m_ShortOfOpaque.empty() || !std::isfinite(box.u0) || !std::isfinite(box.v0) ||
        !std::isfinite(box.u1) || !std::isfinite(box.v1))
        return false;
    // Sampling at u reads the texels below and above u x size - 0.5; one more on each side for
    // rounding.
    const auto column = [this](int x) { return std::clamp(x, 0, m_nWidth - 1); };
    const auto row = [this](int y) { return std::clamp(y, 0, m_nHeight - 1); };
    // Taking the smaller and the larger coordinate admits flipped boxes. A box from 0.5 to 0.5
    // across 8 texels gives 2 to 5: texels 3 and 4 with one more on each side.
    texels.x0 = column(TexelBelow(std::min(box.u0, box.u1), m_nWidth) - 1);
    texels.x1 = column(TexelBelow(std::max(box.u0, box.u1), m_nWidth) + 2);
    texels.y0 = row(TexelBelow(std::min(box.v0, box.v1), m_nHeight) - 1);
    texels.y1 = row(TexelBelow(std::max(box.v0, box.v1), m_nHeight) + 2);
    return true;
}

std::uint32_t CMaskCoverage::SumOver(const std::vector<std::uint32_t>& sums, const TTexels& texels) const
{
    const std::size_t columns = static_cast<std::size_t>(m_nWidth) + 1;
    const auto at = [&](int x, int y)
    { return sums[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)]; };
    // The corner subtracted twice is added back. An unsigned wrap on the way cancels out, because
    // the final count cannot be negative.
    return at(texels.x1 + 1, texels.y1 + 1) - at(texels.x1 + 1, texels.y0) - at(texels.x0, texels.y1 + 1) +
           at(texels.x0, texels.y0);
}

bool CMaskCoverage::IsOpaqueOver(const TBox& box) const
{
    TTexels texels{};
    return TexelsUnder(box, texels) && SumOver(m_ShortOfOpaque, texels) == 0u;
}

bool CMaskCoverage::IsClearOver(const TBox& box) const
{
    TTexels texels{};
    return TexelsUnder(box, texels) && SumOver(m_NotClear, texels) == 0u;
}

std::shared_ptr<const CMaskCoverage> SharedMaskCoverage(CWGraphicsTexture* pTexture)
{
    // Few masks exist at once; an entry whose coverage nobody holds any more is dropped.
    static std::vector<std::pair<const CWGraphicsTexture*, std::weak_ptr<const CMaskCoverage>>> known;
    // Expired entries must go before the search, since locking one would return null for a texture
    // that is asked for again.
    std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [pKnown, coverage] : known)
        if (pKnown == pTexture)
            return coverage.lock();
    auto coverage = std::make_shared<const CMaskCoverage>(pTexture);
    known.emplace_back(pTexture, coverage);
    return coverage;
}
