#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/Bodies/BigBoomJelly.h"
#include "powder/Bodies/BurstParticleMath.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The particle budget: 80 per powder ball plus 5 per unit of radius above the smallest ball's.
constexpr int kBudgetPerPowder = 80;
constexpr float kSmallBallRadius = 3.5f;
constexpr float kBudgetPerRadius = 5.0f;
constexpr float kCircumferenceScale = 0.01f;
constexpr float kPartialShare = 0.2f;
constexpr float kFinalShare = 4.0f;
constexpr float kPartialPush = 75.0f;
constexpr float kFinalPush = 350.0f;

constexpr float kVelocityShare = 0.25f;
constexpr float kSpeedCapPerSize = 25.0f;
constexpr float kSpeedCapBase = 600.0f;
constexpr float kSizeShare = 0.5f;
constexpr float kSizeScale = 1.5f;
constexpr float kUpwardPush = 150.0f;
constexpr float kFirstLife = 3.0f;
constexpr float kLifeRange = 20.0f;

constexpr int kBlastSound = 79;
constexpr float kBlastPitchBase = 0.7f;
constexpr float kBlastPitchSpread = 0.6f;

struct TBlast
{
    int nParticles;
    // The sum of every ball's radius x pi x 0.01: how big the body is.
    float fSize;
    float fPush;
    float fLifeStep;
};

TBlast MeasureBlast(const CPowderGroup& group, int bPartial)
{
    int nBudget = kBudgetPerPowder * static_cast<int>(group.m_dwNumPowders);
    float fSize = 0.0f;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        nBudget += static_cast<int>((pBall->m_fRadius - kSmallBallRadius) * kBudgetPerRadius);
        fSize += pBall->m_fRadius * kPi * kCircumferenceScale;
    }
    TBlast blast{};
    blast.fSize = fSize;
    blast.fPush = std::sqrt(std::fmax(fSize, 0.0f)) * (bPartial ? kPartialPush : kFinalPush);
    // Many balls smaller than the smallest kind leave no budget at all: then nothing is thrown and
    // the life step is never divided out.
    if (nBudget <= 0)
        return blast;
    blast.nParticles =
        static_cast<int>(static_cast<float>(nBudget) * (bPartial ? kPartialShare : kFinalShare));
    blast.fLifeStep = kLifeRange / static_cast<float>(nBudget);
    return blast;
}

// A uniformly random point of the triangle, moving as its corners do.
TElementPoint RandomPointOf(const CBallAreaElement& e)
{
    const float w1 = DCR_GetRandomUnit();
    const float w2 = DCR_GetRandomUnit() * (1.0f - w1);
    return ElementPointAt(e, w1, w2);
}

// The body's own motion, capped, pushed away from the group's centre and a little upwards.
D3DXVECTOR2 BlastVelocity(const TElementPoint& point, const D3DXVECTOR2& vCentre, const TBlast& blast)
{
    D3DXVECTOR2 v = ShortenedTo(point.vVel * kVelocityShare, blast.fSize * kSpeedCapPerSize + kSpeedCapBase);
    const D3DXVECTOR2 vOut = point.vPos - vCentre;
    const float fDistance = std::sqrt(vOut.x * vOut.x + vOut.y * vOut.y);
    const float fPush = blast.fPush * DCR_GetRandomUnit();
    if (fDistance > 1e-6f)
        v += vOut * (fPush / fDistance);
    const float fAngle = DCR_GetRandomUnit() * kTwoPi;
    v += D3DXVECTOR2(kUpwardPush * FastCos(fAngle), kUpwardPush * std::fabs(FastSin(fAngle)));
    return v;
}

// One particle from a random triangle of a random powder ball of the group.
void ThrowOneParticle(CPowderGroup& group, CBaseEmitter& emitter, const TBlast& blast)
{
    const unsigned nPowders = static_cast<unsigned>(group.m_Powders.GetSize());
    CPowderBall& powder = *group.m_Powders[static_cast<int>(DCR_GetRangedInteger(nPowders))];
    const unsigned nElements = static_cast<unsigned>(powder.m_Elements.GetSize());
    if (nElements == 0)
        return;
    const CBallAreaElement& e = *powder.m_Elements[static_cast<int>(DCR_GetRangedInteger(nElements))];
    const TElementPoint point = RandomPointOf(e);
    const D3DXVECTOR2 v = BlastVelocity(point, group.m_vCentre, blast);
    emitter.m_fSize = ((point.fMeanRadius - kSmallBallRadius) * kSizeShare + kSmallBallRadius) * kSizeScale;
    emitter.m_Color = MeanElementColor(e, powder.IsBomb());
    emitter.m_pOwner = &powder;
    const float afAxis[3] = {0.0f, 0.0f, 1.0f};
    emitter.EmitParticle2D(point.vPos, v, emitter.m_dwFlags, afAxis);
}
} // namespace

void CBigBoomJelly::Explode(int bBig, int bPartial)
{
    (void)bBig;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || pScene->IsPaused() || m_Balls.IsEmpty())
        return;
    ThrowBlastParticles(bPartial);
    PlaySceneSound(kBlastSound, 1.0f, kBlastPitchBase + kBlastPitchSpread * DCR_GetRandomUnit());
    if (!bPartial)
        EndInFinalBlast();
}

void CBigBoomJelly::ThrowBlastParticles(int bPartial)
{
    const TBlast blast = MeasureBlast(*this, bPartial);
    // The particles go out through the group's emitter; before it has one there is nothing to throw.
    if (!m_pEmitter || m_Powders.IsEmpty())
        return;
    float fLife = kFirstLife;
    for (int i = 0; i < blast.nParticles; ++i)
    {
        m_pEmitter->m_fLife = fLife;
        fLife += blast.fLifeStep;
        ThrowOneParticle(*this, *m_pEmitter, blast);
    }
}

void CBigBoomJelly::EndInFinalBlast()
{
    const TGameSetup& setup = gGlobalPointerToScene->m_Setup;
    m_fStateTime = 0.0f;
    m_fStateDuration = setup.fPowderExplodeFallTime +
                       setup.fPowderExplodeFallTimeSizeEffect * std::sqrt(static_cast<float>(m_dwNumPowders));
    BreakApart();
}
