#pragma once

#include "powder/Physics/PhysicsHost.h"

class CGameScene;

// The level world as the physics world sees it: the step length, the scene clock, the active groups
// and the powder-ball facts the physics records cannot read themselves.
class CScenePhysicsHost : public IPhysicsHost
{
public:
    explicit CScenePhysicsHost(CGameScene& scene) : m_Scene(scene) {}

    float GetStepTime() const override;
    float GetSceneTime() const override;
    int GetGroupCount() const override;
    IPhysicsGroup* GetGroup(int nIndex) const override;
    bool IsBombPowder(const CPowderBall* pPowder) const override;
    // Lowers the powder ball's count of bound balls (never below 0).
    void OnBallUnstuck(CPowderBall* pPowder) override;

private:
    CGameScene& m_Scene;
};
