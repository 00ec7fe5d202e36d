#include "powder/Effects/QuadBounds.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Pixels added around a box's rectangle, beyond any rounding of the quads' edges.
constexpr LONG kScreenRectMargin = 2;
} // namespace

void TQuadBounds::Add(float x, float y, float z)
{
    vMin = D3DXVECTOR3(std::min(vMin.x, x), std::min(vMin.y, y), std::min(vMin.z, z));
    vMax = D3DXVECTOR3(std::max(vMax.x, x), std::max(vMax.y, y), std::max(vMax.z, z));
}

TQuadBounds TQuadBounds::Unbounded()
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    TQuadBounds bounds;
    bounds.vMin = D3DXVECTOR3(-kInf, -kInf, -kInf);
    bounds.vMax = D3DXVECTOR3(kInf, kInf, kInf);
    return bounds;
}

void TQuadBounds::Add(const TQuadBounds& other)
{
    if (other.IsEmpty())
        return;
    Add(other.vMin.x, other.vMin.y, other.vMin.z);
    Add(other.vMax.x, other.vMax.y, other.vMax.z);
}

D3DRECT WholeViewRect(const D3DVIEWPORT9& view)
{
    return D3DRECT{static_cast<LONG>(view.X), static_cast<LONG>(view.Y),
                   static_cast<LONG>(view.X + view.Width), static_cast<LONG>(view.Y + view.Height)};
}

namespace
{
// Where clip-space x and y over w land in the view, in pixels (rows run down the view). Both are
// monotonic: the larger x the further right, the larger y the higher up.
float PixelColumn(float x, float w, const D3DVIEWPORT9& view)
{
    return static_cast<float>(view.X) + (x / w * 0.5f + 0.5f) * view.Width;
}

float PixelRow(float y, float w, const D3DVIEWPORT9& view)
{
    return static_cast<float>(view.Y) + (0.5f - y / w * 0.5f) * view.Height;
}

// floor(v) - margin and ceil(v) + margin, held to [lo, hi] (v a number, maybe endless): compared
// with the bounds first, so that only a v well inside is rounded, by truncation.
LONG LowEdge(float v, LONG lo, LONG hi)
{
    if (v < static_cast<float>(lo + kScreenRectMargin))
        return lo;
    if (v >= static_cast<float>(hi + kScreenRectMargin))
        return hi;
    const auto t = static_cast<LONG>(v);
    return (static_cast<float>(t) > v ? t - 1 : t) - kScreenRectMargin;
}

LONG HighEdge(float v, LONG lo, LONG hi)
{
    if (v > static_cast<float>(hi - kScreenRectMargin))
        return hi;
    if (v <= static_cast<float>(lo - kScreenRectMargin))
        return lo;
    const auto t = static_cast<LONG>(v);
    return (static_cast<float>(t) < v ? t + 1 : t) + kScreenRectMargin;
}

// The pixels of the view between the edges (in pixels, each side no further in than the view's far
// edge), with the margin, clipped to the view.
D3DRECT RectOfEdges(float left, float right, float top, float bottom, const D3DRECT& whole)
{
    return D3DRECT{LowEdge(left, whole.x1, whole.x2), LowEdge(top, whole.y1, whole.y2),
                   HighEdge(right, whole.x1, whole.x2), HighEdge(bottom, whole.y1, whole.y2)};
}

// The pixels of the view the points (in clip space) can reach, with the margin; the whole view when
// one lies behind the eye or is not a number.
D3DRECT RectAround(const D3DXVECTOR4* pClip, int nPoints, const D3DVIEWPORT9& view)
{
    const D3DRECT whole = WholeViewRect(view);
    float left = static_cast<float>(whole.x2);
    float right = static_cast<float>(whole.x1);
    float top = static_cast<float>(whole.y2);
    float bottom = static_cast<float>(whole.y1);
    for (int k = 0; k < nPoints; ++k)
    {
        const D3DXVECTOR4& clip = pClip[k];
        if (!(clip.w > 0.0f) || !std::isfinite(clip.x / clip.w) || !std::isfinite(clip.y / clip.w))
            return whole;
        const float x = PixelColumn(clip.x, clip.w, view);
        const float y = PixelRow(clip.y, clip.w, view);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return RectOfEdges(left, right, top, bottom, whole);
}

// RectAround for corners that share one w: the leftmost corner in clip space is the leftmost on
// screen (and so on), so only the extreme corners are divided and placed, with the same result.
D3DRECT RectAroundAtOneDepth(const float (&x)[4], const float (&y)[4], float w, const D3DVIEWPORT9& view)
{
    const D3DRECT whole = WholeViewRect(view);
    if (!(w > 0.0f))
        return whole;
    for (int k = 0; k < 4; ++k)
    {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return whole;
    }
    const float minX = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
    const float maxX = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
    const float minY = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
    const float maxY = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
    // Between finite extremes over w, every corner over w is finite too.
    if (!std::isfinite(minX / w) || !std::isfinite(maxX / w) || !std::isfinite(minY / w) ||
        !std::isfinite(maxY / w))
        return whole;
    return RectOfEdges(std::min(static_cast<float>(whole.x2), PixelColumn(minX, w, view)),
                       std::max(static_cast<float>(whole.x1), PixelColumn(maxX, w, view)),
                       std::min(static_cast<float>(whole.y2), PixelRow(maxY, w, view)),
                       std::max(static_cast<float>(whole.y1), PixelRow(minY, w, view)), whole);
}
} // namespace

D3DRECT ScreenRectOf(const TQuadBounds& bounds, const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection)
{
    // A flat box (every quad lies at one depth) has four corners, not eight.
    const int nCorners = bounds.vMin.z == bounds.vMax.z ? 4 : 8;
    D3DXVECTOR4 aClip[8];
    for (int k = 0; k < nCorners; ++k)
    {
        const D3DXVECTOR4 corner((k & 1) ? bounds.vMax.x : bounds.vMin.x,
                                 (k & 2) ? bounds.vMax.y : bounds.vMin.y,
                                 (k & 4) ? bounds.vMax.z : bounds.vMin.z, 1.0f);
        D3DXVec4Transform(&aClip[k], &corner, &viewProjection);
    }
    return RectAround(aClip, nCorners, view);
}

D3DRECT ScreenRectOfSquare(const D3DXVECTOR4& square, const D3DVIEWPORT9& view,
                           const D3DXMATRIX& viewProjection)
{
    // The corners are the middle's clip position plus or minus the reach along the matrix's x and y
    // rows: one transform a square, not four.
    const D3DXVECTOR4 middle(square.x, square.y, square.z, 1.0f);
    D3DXVECTOR4 c;
    D3DXVec4Transform(&c, &middle, &viewProjection);
    const float r = square.w;
    const D3DXVECTOR4 dx(r * viewProjection._11, r * viewProjection._12, r * viewProjection._13,
                         r * viewProjection._14);
    const D3DXVECTOR4 dy(r * viewProjection._21, r * viewProjection._22, r * viewProjection._23,
                         r * viewProjection._24);
    // A matrix whose w does not follow x and y (any camera that does not tilt the square) leaves
    // every corner at the middle's w.
    if (dx.w == 0.0f && dy.w == 0.0f)
    {
        const float x[4] = {c.x - dx.x - dy.x, c.x + dx.x - dy.x, c.x - dx.x + dy.x, c.x + dx.x + dy.x};
        const float y[4] = {c.y - dx.y - dy.y, c.y + dx.y - dy.y, c.y - dx.y + dy.y, c.y + dx.y + dy.y};
        return RectAroundAtOneDepth(x, y, c.w, view);
    }
    const D3DXVECTOR4 aClip[4] = {c - dx - dy, c + dx - dy, c - dx + dy, c + dx + dy};
    return RectAround(aClip, 4, view);
}
