#include "powder/Scene/ScenePhysicsHost.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scene/SceneGroupNumbers.h"

namespace
{
// The scene renumbers its groups whenever its list changes, so the group's number mostly finds it; a
// removed group's record stays readable until the scene gives it back to the pool, after the step.
bool IsListed(const DynArray<CPowderGroup*>& groups, CPowderGroup* pGroup)
{
    const int nIndex = pGroup->m_nSceneIndex;
    if (nIndex >= 0 && nIndex < groups.GetSize() && groups[nIndex] == pGroup)
        return true;
    return groups.Find(pGroup) >= 0;
}

} // namespace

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

IPhysicsGroup* CScenePhysicsHost::GetBallGroup(const CBasicBall& ball) const
{
    return ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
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

void CScenePhysicsHost::BeginStep()
{
    ++m_Scene.m_dwStepCounter;
    m_Scene.OfferRecordedStunts();
    NumberSceneGroups(m_Scene);
}

void CScenePhysicsHost::BeginAging()
{
    m_Scene.m_GroupPressure.BeginAging(m_Scene.m_Groups.GetSize());
}

void CScenePhysicsHost::AgeStepRecords(std::uint32_t nFirst, std::uint32_t nEnd)
{
    m_Scene.m_GroupPressure.AgeRows(static_cast<int>(nFirst), static_cast<int>(nEnd));
}

void CScenePhysicsHost::BeforeForces()
{
    if (GetGameModeRules(m_Scene.m_nGameMode).bTouchDetonatesBombs)
        m_Scene.DetonateTouchedBombs();
}

std::uint32_t CScenePhysicsHost::GetBodyCount() const
{
    return static_cast<std::uint32_t>(m_Scene.m_Powders.GetSize());
}

void CScenePhysicsHost::PreStepBodies(std::uint32_t nFirst, std::uint32_t nEnd)
{
    for (std::uint32_t i = nFirst; i < nEnd; ++i)
        m_Scene.m_Powders[static_cast<int>(i)]->PreStep();
}

std::uint32_t CScenePhysicsHost::GetStepGroupCount() const
{
    return static_cast<std::uint32_t>(m_Scene.m_Groups.GetSize());
}

void CScenePhysicsHost::PrepareStepGroups(std::uint32_t nFirst, std::uint32_t nEnd)
{
    for (std::uint32_t i = nFirst; i < nEnd; ++i)
        m_Scene.m_Groups[static_cast<int>(i)]->PrepareCenterAndVelocity(m_Scene.m_dwStepCounter);
}

void CScenePhysicsHost::MeasureStepGroups(std::uint32_t nFirst, std::uint32_t nEnd)
{
    for (std::uint32_t i = nFirst; i < nEnd; ++i)
        m_Scene.m_Groups[static_cast<int>(i)]->UpdateMeasures();
}

// A group's rules may change the scene's list: a piece shed in a spin-out is added (and waits for the
// next step), and a group taken out of the scene before its turn is not updated. The walk goes over a
// copy of the list as it began, so that it neither skips a group nor updates one twice; the copy's
// storage is kept from step to step.
void CScenePhysicsHost::UpdateGroupsListedAtStart()
{
    const DynArray<CPowderGroup*>& groups = m_Scene.m_Groups;
    m_GroupsAtStart = groups;
    for (CPowderGroup* pGroup : m_GroupsAtStart)
    {
        if (IsListed(groups, pGroup))
            pGroup->UpdateRules();
    }
}

void CScenePhysicsHost::BeforeSolvers(IPhysicsGroup* pSolo)
{
    UpdateGroupsListedAtStart();
    // The scene steps only its own groups by themselves.
    if (pSolo && m_Scene.m_pEditorHook)
        m_Scene.m_pEditorHook->ApplyDragForces(static_cast<CPowderGroup*>(pSolo));
}

void CScenePhysicsHost::AfterContacts()
{
    for (CPowderGroup* pGroup : m_Scene.m_Groups)
    {
        if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            pGroup->UpdateEntryFlight();
    }
}

bool CScenePhysicsHost::HoldsMotion() const
{
    return m_Scene.m_bEditMode && !m_Scene.m_bSingleStep;
}

void CScenePhysicsHost::AfterIntegration()
{
    if (m_Scene.m_bContactPasses)
        m_Scene.DetectNudges();
}
