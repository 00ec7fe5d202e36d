#pragma once

// The level's visible rectangle (the scene's m_fLeft .. m_fRight across, m_fTop .. m_fBottom down)
// spread over a picture of fWidth x fHeight pixels: the world point under a pixel and the pixel that
// shows a world point. The editor reads the pointer through the first; scripts that name points of
// the level place the pointer through the second.

#include "platform/d3dx9/D3DXVector.h"

class CGameScene;

D3DXVECTOR2 WorldPointOfPixel(const CGameScene& scene, float fPixelX, float fPixelY, float fWidth,
                              float fHeight);
// Rounded to the nearest pixel.
void PixelOfWorldPoint(const CGameScene& scene, float x, float y, float fWidth, float fHeight, int& nPixelX,
                       int& nPixelY);
