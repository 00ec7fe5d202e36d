#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>
#include <vector>

class CBasicBall;
class CPowderBall;
class IPhysicsGroup;

// What the balls of one slice of the collision pass leave for records they do not own. Workers write
// only their own slice; once all have run, every slice is applied in ball order (by rows of the pressure
// matrix on several threads when no slice logged an event), so the outcome is the same however the slices
// were spread over threads.

// Bits of TContactRun::dwFlags.
inline constexpr std::uint32_t kRunLineContact = 1u;
inline constexpr std::uint32_t kRunSlideContact = 2u;
inline constexpr std::uint32_t kRunGroupContact = 4u;
inline constexpr std::uint32_t kRunSpikeHit = 8u;
inline constexpr std::uint32_t kRunSelfPressure = 16u;

// Other groups whose pressure one run sums itself; pressure from further groups is logged apart.
inline constexpr int kRunPressureColumns = 4;

// Consecutive balls of one body: their contact flags and sums, in ball order.
struct TContactRun
{
    // The balls' powder ball (null for balls of none) and group.
    CPowderBall* pBody = nullptr;
    IPhysicsGroup* pGroup = nullptr;
    // The group's row of the pressure matrix (-1: none).
    int nPressureIndex = -1;
    std::uint32_t dwFlags = 0;
    // Pressure the balls took from balls of their own group, and their share of the impact level.
    float fSelfPressure = 0.0f;
    float fImpact = 0.0f;
    // Bindings made and own bindings ended.
    int nBound = 0;
    int nReleased = 0;
    // Pressure taken from other groups, by column of the pressure matrix.
    int nColumns = 0;
    int anColumn[kRunPressureColumns] = {};
    float afColumnPressure[kRunPressureColumns] = {};

    // The run sums the balls of this body in this group.
    bool Holds(const CPowderBall* pOfBody, const IPhysicsGroup* pOfGroup) const
    {
        return pBody == pOfBody && pGroup == pOfGroup;
    }
    // False when the run already sums pressure from as many groups as it can.
    bool AddPressure(int nColumn, float fPressure)
    {
        for (int i = 0; i < nColumns; ++i)
        {
            if (anColumn[i] == nColumn)
            {
                afColumnPressure[i] += fPressure;
                return true;
            }
        }
        if (nColumns == kRunPressureColumns)
            return false;
        anColumn[nColumns] = nColumn;
        afColumnPressure[nColumns] = fPressure;
        ++nColumns;
        return true;
    }
};

// An addition to one entry of the pressure matrix.
struct TPressureAdd
{
    int nIndex;
    float fValue;
};

enum ECollisionEventKind : int
{
    // pBall touched the coin pickup ball pOther.
    kEventPickup,
    // The bomb pBody leaves its sticky lines.
    kEventBombKnocked,
    // fValue goes to pBody's spark accumulator; sparks appear at vPos with pBall's texture coordinate.
    kEventSpark,
};

struct TCollisionEvent
{
    ECollisionEventKind nKind = kEventPickup;
    float fValue = 0.0f;
    CBasicBall* pBall = nullptr;
    CBasicBall* pOther = nullptr;
    CPowderBall* pBody = nullptr;
    D3DXVECTOR2 vPos;
};

// Cache-line aligned: workers on neighbouring slices append to their own logs at the same time.
struct alignas(64) TCollisionSlice
{
    std::vector<TContactRun> runs;
    std::vector<TPressureAdd> pressure;
    std::vector<TCollisionEvent> events;
    // How long the visits of the block the slice begins took, when the pass is timed (0 for the block's
    // other slices).
    std::int64_t nNanoseconds = 0;

    // Keeps the storage: after the first passes a slice allocates nothing.
    void Clear()
    {
        runs.clear();
        pressure.clear();
        events.clear();
        nNanoseconds = 0;
    }
    // The run the next ball of the body adds to.
    TContactRun& RunFor(CPowderBall* pBody, IPhysicsGroup* pGroup, int nPressureIndex)
    {
        if (runs.empty() || !runs.back().Holds(pBody, pGroup))
        {
            TContactRun& run = runs.emplace_back();
            run.pBody = pBody;
            run.pGroup = pGroup;
            run.nPressureIndex = nPressureIndex;
        }
        return runs.back();
    }
};
