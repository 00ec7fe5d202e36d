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
        const float x = static_cast<float>(view.X) + (clip.x / clip.w * 0.5f + 0.5f) * view.Width;
        const float y = static_cast<float>(view.Y) + (0.5f - clip.y / clip.w * 0.5f) * view.Height;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const auto clamp = [](float v, LONG lo, LONG hi)
    { return std::clamp(static_cast<LONG>(std::max(-1e9f, std::min(1e9f, v))), lo, hi); };
    D3DRECT rect;
    rect.x1 = clamp(std::floor(left) - kScreenRectMargin, whole.x1, whole.x2);
    rect.x2 = clamp(std::ceil(right) + kScreenRectMargin, whole.x1, whole.x2);
    rect.y1 = clamp(std::floor(top) - kScreenRectMargin, whole.y1, whole.y2);
    rect.y2 = clamp(std::ceil(bottom) + kScreenRectMargin, whole.y1, whole.y2);
    return rect;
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
    const D3DXVECTOR4 aClip[4] = {c - dx - dy, c + dx - dy, c - dx + dy, c + dx + dy};
    return RectAround(aClip, 4, view);
}
