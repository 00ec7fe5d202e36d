#pragma once

#include "platform/win32/WinTypes.h"

class CWGraphicsSurface;
class CWGraphicsTexture;

// What the screen-space passes need of an off-screen target: making it current and back, its colour
// texture and surface, and its size. Render targets implement it.
class CScreenTarget
{
public:
    virtual ~CScreenTarget() = default;
    virtual void Begin(int depthMode) = 0;
    virtual void End() = 0;
    virtual CWGraphicsTexture* GetColorTexture() = 0;
    virtual CWGraphicsSurface* GetColorSurface() = 0;
    virtual UINT GetWidth() = 0;
    virtual UINT GetHeight() = 0;
};
