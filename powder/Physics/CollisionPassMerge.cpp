// Applying what the slices of a collision pass logged, on the calling thread, in ball order: first
// every run (contact flags, impact and bound-ball counts through the rules, then its pressure), then
// the pressure a run could not sum itself, then every event (pickups, bombs knocked off their lines,
// sparks).
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GroupPressure.h"

namespace
{
// On the pool the slices' logs were written by the other threads, and each line of them is a slow read
// from another processor's cache: the first walk asks for the slice record a few slices ahead, and for
// its runs once the record has arrived.
constexpr std::uint32_t kSlicesAhead = 4;
constexpr std::uint32_t kRunsAhead = 2;
constexpr std::size_t kPrefetchedRunBytes = 256;

// Inline: the compiler takes a function that only prefetches for one without effects, and drops calls
// to it that it does not inline.
[[gnu::always_inline]] inline void PrefetchRuns(const TCollisionSlice& slice)
{
    const char* const pRuns = reinterpret_cast<const char*>(slice.runs.data());
    const std::size_t nBytes = slice.runs.size() * sizeof(TContactRun);
    for (std::size_t k = 0; k < nBytes && k < kPrefetchedRunBytes; k += 64)
        __builtin_prefetch(pRuns + k);
}
} // namespace

void CCollisionPass::Merge()
{
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        if (k + kSlicesAhead < m_nSlices)
            __builtin_prefetch(&m_Slices[k + kSlicesAhead]);
        if (k + kRunsAhead < m_nSlices)
            PrefetchRuns(m_Slices[k + kRunsAhead]);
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
