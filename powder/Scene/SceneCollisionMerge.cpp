// Applying what the slices of a collision pass logged, on the calling thread, in ball order: first
// every run (contact flags, pressure, impact, bound-ball counts), then the pressure a run could not sum
// itself, then every event (pickups, bombs knocked off their lines, sparks).
#include "powder/Effects/BaseEmitter.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneCollisionPass.h"

namespace
{

// Subtracted from the pass's scene time when a spike hits: at scene time 42 the pop time becomes
// 32, ten units in the past.
constexpr float kSpikePopDelay = 10.0f;
constexpr std::uint32_t kSparkFlagsBomb = 162;
constexpr std::uint32_t kSparkFlags = 98;

// The pickup callback of a ball touching a coin pickup ball: the pickup is struck unless it is loose
// or the toucher is a bomb; the losses pass then collects it.
void FlagPowderStruck(const CBasicBall& toucher, const CBasicBall& pickup)
{
    CPowderBall* pPickup = pickup.m_pPowder;
    // The loose flag is read from the first ball alone, so the list must be known to be non-empty
    // before entry 0 is read.
    if (!pPickup || pPickup->m_Balls.IsEmpty() || (pPickup->m_Balls[0]->m_dwBallFlags & kBallFlagLoose))
        return;
    if (toucher.m_pPowder && toucher.m_pPowder->IsBomb())
        return;
    pPickup->m_dwFlags |= POWDER_HIT;
}

// Binds are added before releases are taken off, and the unsigned subtraction is capped at the
// count: with 1 stuck, 2 bound and 4 released, the count goes to 3, then min(4, 3) brings it to 0
// instead of wrapping.
void ApplyBoundCounts(CPowderBall& powder, int nBound, int nReleased)
{
    powder.m_dwNumStuck += static_cast<std::uint32_t>(nBound);
    const std::uint32_t dwReleased = static_cast<std::uint32_t>(nReleased);
    powder.m_dwNumStuck -= dwReleased < powder.m_dwNumStuck ? dwReleased : powder.m_dwNumStuck;
}

void SetUpSparkEmitter(CBaseEmitter& emitter)
{
    emitter.m_fPosSpread = 1.0f;
    emitter.m_fVelSpread = 5.0f;
    emitter.m_fLife = 1.0f;
    emitter.m_fLifeSpread = 0.5f;
    emitter.m_fSize = 3.0f;
    emitter.m_fSizeSpread = 3.0f;
    emitter.m_fWeight = 3.0f;
    emitter.m_fWeightSpread = 3.0f;
}

} // namespace

void CSceneCollisionPass::Merge()
{
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TPowderContactRun& run : m_Slices[k].runs)
            ApplyRun(run);
    }
    // Float sums depend on their order, so the slices are walked from 0 upwards here too; the
    // totals then do not depend on which thread filled a log.
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TPressureAdd& add : m_Slices[k].pressure)
            m_Scene.AddGroupPressure(add.nIndex, add.fValue);
    }
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TCollisionEvent& event : m_Slices[k].events)
            ApplyEvent(event);
    }
}

void CSceneCollisionPass::ApplyRun(const TPowderContactRun& run)
{
    CPowderBall& powder = *run.pPowder;
    CPowderGroup& group = *run.pGroup;
    if (run.dwFlags & kRunLineContact)
    {
        group.m_bLineContact = 1;
        powder.m_bTouchedLine = 1;
    }
    if (run.dwFlags & kRunSlideContact)
        group.m_bSlideContact = 1;
    if (run.dwFlags & kRunGroupContact)
    {
        powder.m_bTouchedGroup = 1;
        group.m_bGroupContact = 1;
    }
    if (run.dwFlags & kRunSpikeHit)
    {
        powder.m_dwFlags |= POWDER_HIT;
        powder.m_fPopTime = m_Rules.fSceneTime - kSpikePopDelay;
    }
    if (run.fImpact != 0.0f)
        group.m_fImpactLevel += run.fImpact;
    ApplyBoundCounts(powder, run.nBound, run.nReleased);
    const int nGroups = m_Rules.nPressureGroups;
    const int i = group.m_nSceneIndex;
    // A pressure group count of 0 fails this test for any index and so switches pressure off; a
    // group with index -1 is left out the same way. The flags and counts above are applied
    // regardless.
    if (i < 0 || i >= nGroups)
        return;
    // The matrix is addressed row by row: with 5 groups, group 2 starts at 10, its own cell is 12
    // and column 3 is 13. Columns are used as logged, so they must lie within 0 to nGroups - 1.
    const int nRow = i * nGroups;
    if (run.dwFlags & kRunSelfPressure)
        m_Scene.AddGroupPressure(nRow + i, run.fSelfPressure);
    for (int c = 0; c < run.nColumns; ++c)
        m_Scene.AddGroupPressure(nRow + run.anColumn[c], run.afColumnPressure[c]);
}

void CSceneCollisionPass::ApplyEvent(const TCollisionEvent& event)
{
    switch (event.nKind)
    {
    case kEventPickup:
        FlagPowderStruck(*event.pBall, *event.pOther);
        break;
    case kEventReleasePowder:
        for (CBasicBall* pBall : event.pPowder->m_Balls)
            pBall->Unstick(m_Scene.m_PhysicsHost);
        break;
    case kEventSpark:
        EmitSparks(event);
        break;
    }
}

void CSceneCollisionPass::EmitSparks(const TCollisionEvent& event)
{
    CPowderBall& powder = *event.pPowder;
    // The amount is banked before the emitter test, so it also builds up on a powder ball without
    // one.
    powder.m_fSparkAccum += event.fValue;
    CBaseEmitter* pEmitter = powder.m_pEmitter;
    if (!pEmitter)
        return;
    const D3DXVECTOR2& vTex = event.pBall->m_vTexCoord;
    const float afAxis[3] = {vTex.x, vTex.y, 0.0f};
    // The test is strict and the remainder stays banked: 2.5 steps give two particles and leave
    // half a step for a later event, while exactly one step gives none yet.
    while (powder.m_fSparkAccum > kSparkStep)
    {
        powder.m_fSparkAccum -= kSparkStep;
        SetUpSparkEmitter(*pEmitter);
        pEmitter->EmitParticle2D(event.vPos, D3DXVECTOR2(), powder.IsBomb() ? kSparkFlagsBomb : kSparkFlags,
                                 afAxis);
    }
}
