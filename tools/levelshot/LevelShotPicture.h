#pragma once

#include "coreengine/Graphics/Screen/SurfacePicture.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameScene;
class CGraphicsDevice;
class CLevelShotSession;

bool WritePicturePng(const TSurfacePicture& picture, const std::string& path);

// The pixel of a level point, through the scene's camera, in a picture of the whole back buffer: the
// level is drawn in the picture's frame, between bars on a screen of another shape. False when the
// point lies in the eye's plane.
bool LevelPointToPixel(const CGameScene& scene, const D3DXVECTOR3& vPoint, D3DXVECTOR2& vPixel);

// A small cross drawn over the picture at a pixel (x right, y down).
struct TPixelMark
{
    float x = 0.0f;
    float y = 0.0f;
};

// Reads the device's back buffer, opaque; false (with the reason printed) when it cannot be read.
bool ReadBackBuffer(CGraphicsDevice& device, TSurfacePicture& picture);
// Reads the device's back buffer (the display mode's size) and writes it as an 8-bit RGB PNG, opaque,
// with the marks drawn over it; false (with the reason printed) when the read-back or the file fails.
// A picture without marks is the engine's WriteBackBufferPng.
bool WriteMarkedBackBufferPng(CGraphicsDevice& device, const std::string& path,
                              const std::vector<TPixelMark>& marks);

// The images a frame leaves behind, one per pass, by name: the bodies' shadow and paint masks, the
// blurred glow the final image adds, the liquid's height map, the scene copy the main layer pass
// writes, the scene before the final image (with post-processing) and the picture on screen.
struct TPassPicture
{
    std::string name;
    TSurfacePicture picture;
};
bool ReadPassPictures(CLevelShotSession& session, std::vector<TPassPicture>& pictures);
