#pragma once

// The level's plane as a picture of fWidth x fHeight pixels shows it: the world point under a pixel and
// the pixel that shows a world point. Once the camera has framed the level (the scene's view and
// projection, as the frame is drawn), both go through that projection, so the pointer lands on what
// the player sees under it; before that (headless, no camera) the play area m_fLeft .. m_fRight
// across and m_fTop .. m_fBottom down fills the picture. The editor reads the pointer through the
// first; scripts that name points of the level place the pointer through the second.

#include "platform/d3dx9/D3DXVector.h"

class CGameScene;

D3DXVECTOR2 WorldPointOfPixel(const CGameScene& scene, float fPixelX, float fPixelY, float fWidth,
                              float fHeight);
// Rounded to the nearest pixel.
void PixelOfWorldPoint(const CGameScene& scene, float x, float y, float fWidth, float fHeight, int& nPixelX,
                       int& nPixelY);
