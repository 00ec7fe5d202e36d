/*
 * Converts between picture pixels and world points by linear scaling, with y turned over because
 * pixels count downwards. Width, height and the scene's extents must not be zero.
 */
#include "powder/Scene/SceneViewPixels.h"

#include "powder/Scene/GameScene.h"

#include <cmath>

D3DXVECTOR2 WorldPointOfPixel(const CGameScene& scene, float fPixelX, float fPixelY, float fWidth,
                              float fHeight)
{
    const float fx = fPixelX / fWidth;
    const float fy = fPixelY / fHeight;
    // With x from -50 to 50 and y from 40 down to -40, pixel (400, 150) of 800 x 600 is world
    // point (0, 20).
    return D3DXVECTOR2(scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * fx,
                       scene.m_fTop - (scene.m_fTop - scene.m_fBottom) * fy);
}

void PixelOfWorldPoint(const CGameScene& scene, float x, float y, float fWidth, float fHeight, int& nPixelX,
                       int& nPixelY)
{
    // Not clamped: a point outside the view gives a pixel outside the picture.
    nPixelX = static_cast<int>(std::lround((x - scene.m_fLeft) / (scene.m_fRight - scene.m_fLeft) * fWidth));
    nPixelY = static_cast<int>(std::lround((scene.m_fTop - y) / (scene.m_fTop - scene.m_fBottom) * fHeight));
}
