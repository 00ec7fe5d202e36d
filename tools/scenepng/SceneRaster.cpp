/*
 * Draws one-pixel lines and filled discs, given in level units, into an RGBA byte picture held in
 * memory. Each shape first goes through ToPixel, which flips y and puts pixel centres at whole
 * numbers, so the picture reaches from -0.5 to its size minus 0.5. Lines are then cut to that
 * rectangle and stepped along their longer axis, while discs test the pixels of a clamped box.
 * Both write through SetPixel, which drops whatever still falls outside.
 */
#include "tools/scenepng/SceneRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Liang-Barsky: narrows [t0, t1] to where p + t d keeps on the inner side of one edge.
// Doubles keep far-off end points (a body flung out of the level) from blurring the clipped ends.
bool ClipEdge(double fDenominator, double fNumerator, double& t0, double& t1)
{
    // A line parallel to the edge never crosses it, so the sign of the numerator tells whether all
    // of it lies inside.
    if (fDenominator == 0.0)
        return fNumerator >= 0.0;
    const double t = fNumerator / fDenominator;
    // With a negative denominator the line enters through this edge and can only raise t0; with a
    // positive one it leaves and can only lower t1. The line misses the picture once the two would
    // pass each other.
    if (fDenominator < 0.0)
    {
        if (t > t1)
            return false;
        t0 = std::max(t0, t);
    }
    else
    {
        if (t < t0)
            return false;
        t1 = std::min(t1, t);
    }
    return true;
}

} // namespace

// The scales and the buffer are computed from the clamped sizes, so those are set first. The
// view's width and height must not be zero, as both are divisors.
CSceneRaster::CSceneRaster(int nWidth, int nHeight, const TLevelView& view)
    : m_nWidth(std::max(nWidth, 1)), m_nHeight(std::max(nHeight, 1)), m_View(view),
      m_fScaleX(static_cast<float>(m_nWidth) / (view.fMaxX - view.fMinX)),
      m_fScaleY(static_cast<float>(m_nHeight) / (view.fMaxY - view.fMinY)),
      m_Bytes(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight) * 4u, 0)
{
}

void CSceneRaster::Clear(std::uint32_t dwColor)
{
    for (int y = 0; y < m_nHeight; ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
            SetPixel(x, y, dwColor);
    }
}

D3DXVECTOR2 CSceneRaster::ToPixel(const D3DXVECTOR2& level) const
{
    return D3DXVECTOR2((level.x - m_View.fMinX) * m_fScaleX - 0.5f,
                       (m_View.fMaxY - level.y) * m_fScaleY - 0.5f);
}

std::uint32_t CSceneRaster::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    const std::uint8_t* p = &m_Bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                                      static_cast<std::size_t>(x)) *
                                     4u];
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void CSceneRaster::SetPixel(int x, int y, std::uint32_t dwColor)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    std::uint8_t* p = &m_Bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                                static_cast<std::size_t>(x)) *
                               4u];
    p[0] = static_cast<std::uint8_t>(dwColor >> 24);
    p[1] = static_cast<std::uint8_t>(dwColor >> 16);
    p[2] = static_cast<std::uint8_t>(dwColor >> 8);
    p[3] = static_cast<std::uint8_t>(dwColor);
}

bool CSceneRaster::ClipToPicture(D3DXVECTOR2& a, D3DXVECTOR2& b) const
{
    // A NaN would pass every comparison in ClipEdge and reach the casts to int in DrawLine.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    const double ax = a.x;
    const double ay = a.y;
    const double dx = static_cast<double>(b.x) - ax;
    const double dy = static_cast<double>(b.y) - ay;
    const double fMaxX = m_nWidth - 0.5;
    const double fMaxY = m_nHeight - 0.5;
    double t0 = 0.0;
    double t1 = 1.0;
    // In a picture 200 wide, ax = -1000000.5 and dx = 2000000 give t = -1000000 / -2000000 = 0.5
    // at the left edge, so the line starts at x = -0.5.
    if (!ClipEdge(-dx, ax + 0.5, t0, t1) || !ClipEdge(dx, fMaxX - ax, t0, t1) ||
        !ClipEdge(-dy, ay + 0.5, t0, t1) || !ClipEdge(dy, fMaxY - ay, t0, t1))
        return false;
    b = D3DXVECTOR2(static_cast<float>(ax + dx * t1), static_cast<float>(ay + dy * t1));
    a = D3DXVECTOR2(static_cast<float>(ax + dx * t0), static_cast<float>(ay + dy * t0));
    return true;
}

void CSceneRaster::DrawLine(const D3DXVECTOR2& levelA, const D3DXVECTOR2& levelB, std::uint32_t dwColor)
{
    D3DXVECTOR2 a = ToPixel(levelA);
    D3DXVECTOR2 b = ToPixel(levelB);
    if (!ClipToPicture(a, b))
        return;
    // One pixel per column (or per row, when the line is steep): the one whose centre is nearest.
    const bool bSteep = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
    if (bSteep)
    {
        std::swap(a.x, a.y);
        std::swap(b.x, b.y);
    }
    if (a.x > b.x)
        std::swap(a, b);
    const int nLimit = (bSteep ? m_nHeight : m_nWidth) - 1;
    const int nFirst = std::max(static_cast<int>(std::floor(a.x + 0.5f)), 0);
    // An end clipped at the right border, 199.5 in a picture 200 wide, rounds to column 200, hence
    // the limit.
    const int nLast = std::min(static_cast<int>(std::floor(b.x + 0.5f)), nLimit);
    // Past the steep swap, equal x means equal y too, so slope 0 draws the single point.
    const float fSlope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
    for (int k = nFirst; k <= nLast; ++k)
    {
        // The rounded first and last columns can lie just beyond the ends; clamping keeps the
        // slope from running past them.
        const float t = std::clamp(static_cast<float>(k), a.x, b.x) - a.x;
        const int m = static_cast<int>(std::floor(a.y + fSlope * t + 0.5f));
        if (bSteep)
            SetPixel(m, k, dwColor);
        else
            SetPixel(k, m, dwColor);
    }
}

void CSceneRaster::FillDisc(const D3DXVECTOR2& centre, float fRadius, std::uint32_t dwColor)
{
    const D3DXVECTOR2 c = ToPixel(centre);
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(fRadius))
        return;
    // Only the horizontal scale is used, so a disc is round in pixels even when the two scales
    // differ.
    const float r = std::max(fRadius * m_fScaleX, 0.5f);
    const float x0 = std::max(std::floor(c.x - r), 0.0f);
    const float x1 = std::min(std::ceil(c.x + r), static_cast<float>(m_nWidth - 1));
    const float y0 = std::max(std::floor(c.y - r), 0.0f);
    const float y1 = std::min(std::ceil(c.y + r), static_cast<float>(m_nHeight - 1));
    for (float y = y0; y <= y1; y += 1.0f)
    {
        for (float x = x0; x <= x1; x += 1.0f)
        {
            // With r = 0.5 and the centre at (10.5, 10.5), the nearest pixel centres are 0.71 away
            // and none passes, so the centre pixel is set separately below.
            if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r)
                SetPixel(static_cast<int>(x), static_cast<int>(y), dwColor);
        }
    }
    // A disc smaller than a pixel still shows.
    if (c.x >= -0.5f && c.y >= -0.5f && c.x < static_cast<float>(m_nWidth) - 0.5f &&
        c.y < static_cast<float>(m_nHeight) - 0.5f)
        SetPixel(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)), dwColor);
}
