#pragma once

#include "powder/Scoring/StuntLines.h"

// The scene's line batch on the engine's wide-line renderer: polylines in level units, taken to the
// screen by the scene's view-projection, drawn with depth test and depth writes off when flushed. It
// draws nothing until the renderer has a device.
class CSceneLineBatch final : public IStuntLines
{
public:
    void AddPolyline(const D3DXVECTOR3* pPoints, int nCount, std::uint32_t dwColor, float fWidth) override;
    void Flush(int bMainPass) override;
};

// Where the level world's lines go: the installed lines (StuntLines.h), else the engine's batch above.
IStuntLines& GetSceneLines();
