// Applying what the slices of a collision pass logged, in ball order: first every run (contact flags,
// impact and bound-ball counts through the rules, then its pressure), then the pressure a run could not
// sum itself, then every event (pickups, bombs knocked off their lines, sparks). On the calling thread
// all at once, or without events in parts by rows of the pressure matrix on several threads.
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GroupPressure.h"
#include "powder/Physics/PhysicsClock.h"

#include <algorithm>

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

CCollisionPass::TSliceRows CCollisionPass::RowsOf(const TCollisionSlice& slice)
{
    TSliceRows rows = kNoRows;
    for (const TContactRun& run : slice.runs)
    {
        rows.nLow = std::min(rows.nLow, run.nPressureIndex);
        rows.nHigh = std::max(rows.nHigh, run.nPressureIndex);
    }
    return rows;
}

void CCollisionPass::BeginRowMerge(std::uint32_t nParts)
{
    m_nRowParts = nParts;
    if (m_RowParts.size() < nParts)
        m_RowParts.resize(nParts);
}

void CCollisionPass::MergeRows(std::uint32_t nPart, int nLow, int nHigh)
{
    const std::int64_t nStart = m_pNanoseconds ? PhysicsNowNanoseconds() : 0;
    TRowPart& part = m_RowParts[nPart];
    part.slices.clear();
    const auto InPart = [nLow, nHigh](int nRow) { return nRow >= nLow && nRow <= nHigh; };
    const std::uint32_t nBlocks = BlocksOf(m_nSlices, m_nSlicesPerBlock);
    for (std::uint32_t b = 0; b < nBlocks; ++b)
    {
        if (!m_BlockRows[b].Meet(nLow, nHigh))
            continue;
        const std::uint32_t nEnd = std::min((b + 1) * m_nSlicesPerBlock, m_nSlices);
        for (std::uint32_t k = b * m_nSlicesPerBlock; k < nEnd; ++k)
        {
            if (!m_SliceRows[k].Meet(nLow, nHigh))
                continue;
            part.slices.push_back(k);
            for (const TContactRun& run : m_Slices[k].runs)
            {
                if (InPart(run.nPressureIndex))
                    ApplyRun(run);
            }
        }
    }
    // The pressure a run could not sum itself went to its own row, so it lies in the slices above too;
    // as in Merge, it follows every run's.
    const int nGroups = m_nPressureGroups;
    for (std::size_t i = 0; nGroups > 0 && i < part.slices.size(); ++i)
    {
        for (const TPressureAdd& add : m_Slices[part.slices[i]].pressure)
        {
            if (InPart(add.nIndex / nGroups))
                m_Setup.pPressure->Add(add.nIndex, add.fValue);
        }
    }
    part.nNanoseconds = m_pNanoseconds ? PhysicsNowNanoseconds() - nStart : 0;
}

void CCollisionPass::EndRowMerge()
{
    std::int64_t nMerge = 0;
    for (std::uint32_t k = 0; k < m_nRowParts; ++k)
        nMerge += m_RowParts[k].nNanoseconds;
    m_nRowParts = 0;
    if (m_pNanoseconds)
        AddPassTime(nMerge);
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
