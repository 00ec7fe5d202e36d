#include "powder/Player/SceneLineBatch.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "powder/Scene/GameScene.h"

#include <vector>

namespace
{
CSceneLineBatch gEngineLines;

CWGraphicsDevice* DeviceWrapper()
{
    const CGraphicsDevice* pDevice = GetGraphicsDevice();
    return pDevice ? pDevice->GetDeviceWrapper() : nullptr;
}
} // namespace

void CSceneLineBatch::AddPolyline(const D3DXVECTOR3* pPoints, int nCount, std::uint32_t dwColor, float fWidth)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pPoints || nCount < 2)
        return;
    std::vector<float> coordinates;
    coordinates.reserve(static_cast<std::size_t>(nCount) * 3);
    for (int i = 0; i < nCount; ++i)
    {
        coordinates.push_back(pPoints[i].x);
        coordinates.push_back(pPoints[i].y);
        coordinates.push_back(pPoints[i].z);
    }
    GetLineRender()->AddTransformedPolyline(coordinates.data(), static_cast<unsigned>(nCount),
                                            &pScene->m_matViewProj, dwColor, fWidth);
}

void CSceneLineBatch::Flush(int)
{
    CWGraphicsDevice* pDevice = DeviceWrapper();
    if (pDevice)
    {
        pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }
    GetLineRender()->Flush();
}

IStuntLines& GetSceneLines()
{
    IStuntLines* pInstalled = GetStuntLines();
    return pInstalled ? *pInstalled : gEngineLines;
}
