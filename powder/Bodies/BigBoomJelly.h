#pragma once

#include "powder/Bodies/PowderGroup.h"

class CMySound;
class CPowderBall;

// A kind of group that, once its mid-air action is spent, charges up and blows itself apart in
// stages. The game never makes one; it is complete for the tools and later content.
class CBigBoomJelly : public CPowderGroup
{
public:
    // A big-boom jelly of one powder ball.
    explicit CBigBoomJelly(CPowderBall* pPowder);
    // Stops the charging sound first.
    ~CBigBoomJelly() override;

    // The plain reset with the kind and the stronger spin of a charging jelly.
    void Reset() override;
    // After the action a launch only marks when the charge was released.
    void Launch(const D3DXVECTOR2& vDirection, int bInAir) override;
    // The step after the action, with the charge's stages on top of it.
    void UpdateAfterAction() override;
    void OnGroupRemoved(CPowderGroup* pRemoved) override { (void)pRemoved; }
    void Explode(int bBig, int bPartial) override;

    // The charge's stages whose times lie in [fFrom, fTo) of the state time: small blasts up to the
    // final one.
    void ChargeBetween(float fFrom, float fTo);

    // The state time at which the launch override was called; FLT_MAX until then.
    float m_fCharge;
    CMySound* m_pChargeSound = nullptr;

private:
    // The spray from the lead ball while the jelly charges.
    void AimChargeEmitter();
    // The particle budget of a blast and the burst of particles it throws.
    void ThrowBlastParticles(int bPartial);
    void EndInFinalBlast();
};
