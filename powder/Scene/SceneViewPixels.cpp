#include "powder/Scene/SceneViewPixels.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
// A point this close to the eye's plane (or a pixel whose ray runs along the level's plane) has no
// place on the picture: the play area's mapping stands in.
constexpr float kNearW = 1e-4f;
constexpr double kSmallestDeterminant = 1e-12;

// The clip-space position of a point of the level's plane (z = 0).
D3DXVECTOR4 Project(const D3DXMATRIX& m, float x, float y)
{
    const D3DXVECTOR4 v(x, y, 0.0f, 1.0f);
    D3DXVECTOR4 p;
    D3DXVec4Transform(&p, &v, &m);
    return p;
}

bool ShowsPoint(const D3DXMATRIX& m, float x, float y)
{
    return Project(m, x, y).w > kNearW;
}

// The point of the level's plane whose projection lies at the normalised device position (nx, ny):
// the two linear equations x' = nx w and y' = ny w in x and y.
bool UnprojectOntoLevel(const D3DXMATRIX& m, float nx, float ny, D3DXVECTOR2& vPoint)
{
    const double x = nx;
    const double y = ny;
    const double a1 = double{m._11} - x * double{m._14};
    const double b1 = double{m._21} - x * double{m._24};
    const double c1 = double{m._41} - x * double{m._44};
    const double a2 = double{m._12} - y * double{m._14};
    const double b2 = double{m._22} - y * double{m._24};
    const double c2 = double{m._42} - y * double{m._44};
    const double determinant = a1 * b2 - a2 * b1;
    if (std::fabs(determinant) < kSmallestDeterminant)
        return false;
    vPoint.x = static_cast<float>((b1 * c2 - b2 * c1) / determinant);
    vPoint.y = static_cast<float>((a2 * c1 - a1 * c2) / determinant);
    return std::isfinite(vPoint.x) && std::isfinite(vPoint.y) && ShowsPoint(m, vPoint.x, vPoint.y);
}

bool HasCameraView(const CGameScene& scene)
{
    const float fCentreX = (scene.m_fLeft + scene.m_fRight) * 0.5f;
    const float fCentreY = (scene.m_fTop + scene.m_fBottom) * 0.5f;
    return ShowsPoint(scene.m_matViewProj, fCentreX, fCentreY);
}
} // namespace

D3DXVECTOR2 WorldPointOfPixel(const CGameScene& scene, float fPixelX, float fPixelY, float fWidth,
                              float fHeight)
{
    const float fx = fPixelX / fWidth;
    const float fy = fPixelY / fHeight;
    D3DXVECTOR2 vPoint;
    if (HasCameraView(scene) &&
        UnprojectOntoLevel(scene.m_matViewProj, 2.0f * fx - 1.0f, 1.0f - 2.0f * fy, vPoint))
        return vPoint;
    return D3DXVECTOR2(scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * fx,
                       scene.m_fTop - (scene.m_fTop - scene.m_fBottom) * fy);
}

void PixelOfWorldPoint(const CGameScene& scene, float x, float y, float fWidth, float fHeight, int& nPixelX,
                       int& nPixelY)
{
    const D3DXVECTOR4 p = Project(scene.m_matViewProj, x, y);
    if (HasCameraView(scene) && p.w > kNearW)
    {
        nPixelX = static_cast<int>(std::lround((p.x / p.w + 1.0f) * 0.5f * fWidth));
        nPixelY = static_cast<int>(std::lround((1.0f - p.y / p.w) * 0.5f * fHeight));
        return;
    }
    nPixelX = static_cast<int>(std::lround((x - scene.m_fLeft) / (scene.m_fRight - scene.m_fLeft) * fWidth));
    nPixelY = static_cast<int>(std::lround((scene.m_fTop - y) / (scene.m_fTop - scene.m_fBottom) * fHeight));
}
