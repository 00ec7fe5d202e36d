#include "powder/Scene/ScenePhysicsHost.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"

float CScenePhysicsHost::GetStepTime() const
{
    return m_Scene.m_fStepTime;
}

float CScenePhysicsHost::GetSceneTime() const
{
    return m_Scene.m_fSceneTime;
}

int CScenePhysicsHost::GetGroupCount() const
{
    return m_Scene.m_Groups.GetSize();
}

IPhysicsGroup* CScenePhysicsHost::GetGroup(int nIndex) const
{
    return m_Scene.m_Groups[nIndex];
}

bool CScenePhysicsHost::IsBombPowder(const CPowderBall* pPowder) const
{
    return pPowder && pPowder->IsBomb();
}

void CScenePhysicsHost::OnBallUnstuck(CPowderBall* pPowder)
{
    if (pPowder && pPowder->m_dwNumStuck > 0)
        --pPowder->m_dwNumStuck;
}
