#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneGroupNumbers.h"

namespace
{
// Removes the first occurrence and keeps the order of the others; nothing when absent.
void RemoveKeepingOrder(DynArray<CPowderGroup*>& list, CPowderGroup* pGroup)
{
    const int nIndex = list.Find(pGroup);
    if (nIndex >= 0)
        list.RemoveAt(nIndex);
}
} // namespace

CPowderGroup* CGameScene::CreateGroup(CPowderBall* pPowder)
{
    CPowderGroup* pGroup = pPowder ? m_GroupPool.Allocate(1) : nullptr;
    if (pGroup)
        pGroup->InitFromPowderBall(pPowder);
    return pGroup;
}

void CGameScene::AddPowderGroup(CPowderGroup* pGroup)
{
    pGroup->ComputeTextureCoords();
    m_Groups.Add(pGroup);
    pGroup->m_dwGroupNumber = m_dwNextGroupNumber++;
    UpdateGroupPressure(1);
}

void CGameScene::RemovePowderGroup(CPowderGroup* pGroup)
{
    RemoveKeepingOrder(m_ControllableGroups, pGroup);
    RemoveKeepingOrder(m_Groups, pGroup);
    for (CPowderGroup* pOther : m_Groups)
        pOther->OnGroupRemoved(pGroup);
    pGroup->OnGroupRemoved(pGroup);
    if (m_pCamera)
        m_pCamera->OnGroupRemoved(pGroup);
    if (m_pSprites)
        m_pSprites->DetachFromGroup(pGroup);
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->OnGroupRemoved(pGroup);
    }
    UpdateGroupPressure(1);
    // A group removed twice is still given back to the pool once.
    m_RemovedGroups.AddUnique(pGroup);
    pGroup->Release();
}

void CGameScene::RemoveAllPowderGroups()
{
    while (!m_Groups.IsEmpty())
        RemovePowderGroup(m_Groups[0]);
    FlushRemovedGroups();
}

void CGameScene::UpdateGroupPressure(int bReset)
{
    NumberSceneGroups(*this);
    RefreshScenePressure(*this, bReset != 0);
}

// Runs before every physics step, and the numbers rarely change: a group whose number stands is not
// written, so the line the worker threads read it from stays in their caches.
void NumberSceneGroups(CGameScene& scene)
{
    for (int i = 0; i < scene.m_Groups.GetSize(); ++i)
    {
        CPowderGroup& group = *scene.m_Groups[i];
        if (group.m_nSceneIndex != i)
            group.m_nSceneIndex = i;
    }
}

void RefreshScenePressure(CGameScene& scene, bool bReset)
{
    scene.m_GroupPressure.Refresh(scene.m_Groups.GetSize(), bReset);
}

void CGameScene::AddBasicBall(CBasicBall* pBall)
{
    m_pPhysics->AddBall(pBall);
    if (m_pGrid)
        m_pGrid->InsertBall(pBall, 1);
}

void CGameScene::RemoveBasicBall(CBasicBall* pBall)
{
    if (m_pGrid)
        m_pGrid->RemoveBall(pBall);
    m_pPhysics->RemoveBall(pBall);
    m_pPhysics->m_BallPool.Free(pBall, 1);
}
