#include "powder/Render/OutlineRings.h"

#include "powder/Render/OutlineTriangulation.h"

#include <algorithm>
#include <cmath>

std::vector<D3DXVECTOR2> OutlineRing(const D3DXVECTOR2* pPoints, int nCount)
{
    std::vector<D3DXVECTOR2> ring;
    for (int i = 0; i < nCount; ++i)
    {
        const D3DXVECTOR2& p = pPoints[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return {};
        if (ring.empty() || ring.back() != p)
            ring.push_back(p);
    }
    // The ring closes by itself: a last point equal to the first is the file's own closing copy.
    while (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    std::vector<D3DXVECTOR2> distinct = ring;
    std::sort(distinct.begin(), distinct.end(),
              [](const D3DXVECTOR2& a, const D3DXVECTOR2& b)
              { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() < 3)
        return {};
    return ring;
}

bool FindInteriorPoint(const D3DXVECTOR2* pPoints, int nCount, D3DXVECTOR2& vInside)
{
    if (nCount < 3)
        return false;
    // A horizontal line halfway across the widest gap between the corners' heights meets no corner;
    // the even-odd rule puts the middle of the widest span between a crossing and the next inside.
    std::vector<double> heights;
    for (int i = 0; i < nCount; ++i)
        heights.push_back(pPoints[i].y);
    std::sort(heights.begin(), heights.end());
    double fGap = 0.0;
    double y = 0.0;
    for (std::size_t i = 1; i < heights.size(); ++i)
    {
        if (heights[i] - heights[i - 1] > fGap)
        {
            fGap = heights[i] - heights[i - 1];
            y = (heights[i] + heights[i - 1]) * 0.5;
        }
    }
    if (fGap <= 0.0)
        return false;
    std::vector<double> crossings;
    for (int i = 0; i < nCount; ++i)
    {
        const double ax = pPoints[i].x;
        const double ay = pPoints[i].y;
        const double bx = pPoints[(i + 1) % nCount].x;
        const double by = pPoints[(i + 1) % nCount].y;
        if ((ay < y) == (by < y))
            continue;
        crossings.push_back(ax + (y - ay) / (by - ay) * (bx - ax));
    }
    std::sort(crossings.begin(), crossings.end());
    double fWidest = 0.0;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
    {
        if (crossings[i + 1] - crossings[i] > fWidest)
        {
            fWidest = crossings[i + 1] - crossings[i];
            vInside = D3DXVECTOR2(static_cast<float>((crossings[i] + crossings[i + 1]) * 0.5),
                                  static_cast<float>(y));
        }
    }
    return fWidest > 0.0;
}
