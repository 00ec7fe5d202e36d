// Applying what the slices of a collision pass logged, on the calling thread, in ball order: first
// every run (contact flags, impact and bound-ball counts through the rules, then its pressure), then
// the pressure a run could not sum itself, then every event (pickups, bombs knocked off their lines,
// sparks).
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GroupPressure.h"

void CCollisionPass::Merge()
{
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TContactRun& run : m_Slices[k].runs)
            ApplyRun(run);
    }
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TPressureAdd& add : m_Slices[k].pressure)
            m_Setup.pPressure->Add(add.nIndex, add.fValue);
    }
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TCollisionEvent& event : m_Slices[k].events)
            ApplyEvent(event);
    }
}

void CCollisionPass::ApplyRun(const TContactRun& run)
{
    m_Rules.ApplyContactRun(run);
    CGroupPressure* pPressure = m_Setup.pPressure;
    const int nGroups = pPressure ? pPressure->GetGroupCount() : 0;
    const int i = run.nPressureIndex;
    if (i < 0 || i >= nGroups)
        return;
    const int nRow = i * nGroups;
    if (run.dwFlags & kRunSelfPressure)
        pPressure->Add(nRow + i, run.fSelfPressure);
    for (int c = 0; c < run.nColumns; ++c)
        pPressure->Add(nRow + run.anColumn[c], run.afColumnPressure[c]);
}

void CCollisionPass::ApplyEvent(const TCollisionEvent& event)
{
    switch (event.nKind)
    {
    case kEventPickup:
        m_Rules.OnPickupTouched(*event.pBall, *event.pOther);
        break;
    case kEventBombKnocked:
        m_Rules.OnBombKnocked(event.pBody);
        break;
    case kEventSpark:
        m_Rules.OnSparks(*event.pBall, event.pBody, event.fValue, event.vPos);
        break;
    }
}
