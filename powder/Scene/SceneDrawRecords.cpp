#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "powder/Scene/GameScene.h"

// After the physics every body writes the records it is drawn with this frame; a body with a face
// also moves its face along.
void CGameScene::UpdateGroupFaces()
{
    for (int i = 0; i < m_Groups.GetSize(); ++i)
    {
        CPowderGroup* pGroup = m_Groups[i];
        pGroup->BuildDrawRecords();
        if (pGroup->m_pFace)
            pGroup->UpdateFace();
    }
}

void CGameScene::SetFrontLayerParameters(CBaseEffect* pEffect) const
{
    const CGraphicsLayer* pMain = GetMainLayer();
    if (!pEffect || !pMain)
        return;
    const D3DXVECTOR3& c = pMain->GetCenter();
    const D3DXVECTOR3& h = pMain->GetHalfSize();
    const float afCorner[3] = {c.x - h.x, c.y - h.y, c.z - h.z};
    const float afSize[3] = {2.0f * h.x, 2.0f * h.y, 2.0f * h.z};
    pEffect->SetFloat3(pEffect->GetParameterByName("FrontLayerCorner"), afCorner);
    pEffect->SetFloat3(pEffect->GetParameterByName("FrontLayerSize"), afSize);
}
