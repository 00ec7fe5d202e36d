#pragma once

#include "powder/Physics/PhysicsGroup.h"

// A body of a scene built in code: the group record the integrator needs, without any game rules.
class CSceneGroup final : public IPhysicsGroup
{
public:
    DynArray<CBasicBall*>& GetPhysicsBalls() override { return m_Balls; }
    int GetPhysicsState() const override { return m_nState; }
    float GetPhysicsTimeScale() const override { return m_fTimeScale; }
    D3DXVECTOR2 GetPhysicsVelocity() const override { return m_vVelocity; }
    void RecordSlide(CLineObject* pLine, float fWeight) override;

    // Mean velocity of the balls, as the game's groups compute it before each step.
    void UpdateVelocity();

    DynArray<CBasicBall*> m_Balls;
    int m_nState = 0;
    float m_fTimeScale = 1.0f;
    D3DXVECTOR2 m_vVelocity;
    CLineObject* m_pSlideLine = nullptr;
    float m_fSlideAmount = 0.0f;
};
