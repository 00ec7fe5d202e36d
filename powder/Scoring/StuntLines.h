#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// The wide-line renderer as the stunt displayers draw through it: polylines in level units,
// transformed by the scene's line transform, drawn when flushed. The renderer installs it; without
// one (headless runs) displayers age and finish but draw nothing.
class IStuntLines
{
public:
    virtual ~IStuntLines() = default;
    virtual void AddPolyline(const D3DXVECTOR3* pPoints, int nCount, std::uint32_t dwColor, float fWidth) = 0;
    // Draws what was added with depth test and depth writes off; the main pass also unbinds render
    // target 1 for the time of the draw.
    virtual void Flush(int bMainPass) = 0;
};

// Installs the renderer (null removes it); returns the previous one.
IStuntLines* SetStuntLines(IStuntLines* pLines);
IStuntLines* GetStuntLines();
