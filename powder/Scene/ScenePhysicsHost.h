#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsStepRules.h"

class CGameScene;
class CPowderGroup;

// The level world as the physics world sees it: the step length, the scene clock, the active groups
// and the powder-ball facts the physics records cannot read themselves; and the game's rules at the
// points where a physics step hands over to them.
class CScenePhysicsHost : public IPhysicsHost, public IPhysicsStepRules
{
public:
    explicit CScenePhysicsHost(CGameScene& scene) : m_Scene(scene) {}

    // IPhysicsHost
    float GetStepTime() const override;
    float GetSceneTime() const override;
    int GetGroupCount() const override;
    IPhysicsGroup* GetGroup(int nIndex) const override;
    IPhysicsGroup* GetBallGroup(const CBasicBall& ball) const override;
    bool IsBombPowder(const CPowderBall* pPowder) const override;
    // Lowers the powder ball's count of bound balls (never below 0).
    void OnBallUnstuck(CPowderBall* pPowder) override;

    // IPhysicsStepRules
    // The step counter, recorded stunts offered to the round, the groups numbered.
    void BeginStep() override;
    // Pro Qualification: bombs a Drobble touches go off.
    void BeforeForces() override;
    // The pressure matrix halved, row by row: sized to the groups first.
    void BeginAging() override;
    void AgeStepRecords(std::uint32_t nFirst, std::uint32_t nEnd) override;
    // Powder-ball pre-steps: each reads its group and writes only its own powder ball.
    std::uint32_t GetBodyCount() const override;
    void PreStepBodies(std::uint32_t nFirst, std::uint32_t nEnd) override;
    // Each group's centre and velocity sums, ahead of its update.
    std::uint32_t GetStepGroupCount() const override;
    void PrepareStepGroups(std::uint32_t nFirst, std::uint32_t nEnd) override;
    // Each group's measures (CPowderGroup::UpdateMeasures).
    void MeasureStepGroups(std::uint32_t nFirst, std::uint32_t nEnd) override;
    // Every group's rules, and the editor's drag on a group it settles.
    void BeforeSolvers(IPhysicsGroup* pSolo) override;
    // Entry flights.
    void AfterContacts() override;
    // The editor holds the world between its single steps.
    bool HoldsMotion() const override;
    // Helpful nudges, when the contact passes run.
    void AfterIntegration() override;

private:
    void UpdateGroupsListedAtStart();

    CGameScene& m_Scene;
    DynArray<CPowderGroup*> m_GroupsAtStart;
};
