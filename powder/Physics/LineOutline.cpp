#include "powder/Physics/LineObject.h"

#include <vector>

namespace
{

// Outline files are drawn on the level picture, taken as 1920 x 1080 pixels whatever the size of the
// layer's texture; pixel 1919 (1079) is the far edge.
constexpr float kPictureLastPixelX = 1919.0f;
constexpr float kPictureLastPixelY = 1079.0f;
constexpr float kOutlineLineRadius = 1.0f;

D3DXVECTOR2 PixelToLevel(D3DXVECTOR2 p, float fOffsetX, float fOffsetY, const D3DXVECTOR2& vVisualSize,
                         const TLayerFrame& layer)
{
    if (fOffsetX != 0.0f || fOffsetY != 0.0f)
    {
        p.x += fOffsetX - vVisualSize.x * 0.5f;
        p.y += fOffsetY - vVisualSize.y * 0.5f;
    }
    p.x = p.x / kPictureLastPixelX;
    p.y = p.y / kPictureLastPixelY;
    // Pictures run y down, levels y up.
    return D3DXVECTOR2((p.x - 0.5f) * 2.0f * layer.vHalfSize.x + layer.vCentre.x,
                       layer.vCentre.y - (p.y - 0.5f) * 2.0f * layer.vHalfSize.y);
}

} // namespace

bool CLineObject::SetPointsFromOutline(const D3DXVECTOR2* pPixels, std::uint32_t dwCount, float fOffsetX,
                                       float fOffsetY, const D3DXVECTOR2& vVisualSize,
                                       const TLayerFrame& layer)
{
    if (dwCount == 0 || !pPixels)
        return false;
    std::vector<D3DXVECTOR2> points(dwCount + 1);
    for (std::uint32_t k = 0; k < dwCount; ++k)
        points[k] = PixelToLevel(pPixels[k], fOffsetX, fOffsetY, vVisualSize, layer);
    points[dwCount] = points[0];
    SetPoints(points.data(), dwCount + 1, kOutlineLineRadius);
    return true;
}
