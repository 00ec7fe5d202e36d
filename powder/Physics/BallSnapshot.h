#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/CollisionRules.h"
#include "powder/Physics/GridCell.h"

#include <cstddef>
#include <cstdint>

// Where a registered ball is and which body it belongs to, packed densely for the collision pass: the
// neighbour tests read these instead of the much larger ball records. Positions do not change during
// the pass, and only registered balls are ever in the grid, so the entries of the world's balls cover
// every neighbour.
struct TBallSnapshot
{
    static constexpr std::uint32_t kNoBody = TBallOwner::kNoBody;
    float x;
    float y;
    float fRadius;
    std::uint32_t dwBody;
};

// What a touching pair reads of the other ball's owner beyond its snapshot. Owners seldom change, and
// a record is rewritten only when its owner does: on the pool, the visits of every thread then find the
// records of the balls other threads took the snapshot of in their own caches, step after step, where
// a record rewritten every step had to come from the writer's. The sweep starts, which change every
// step, lie apart (TBallSnapshots::pSweepStarts), eight to a line.
struct alignas(32) TBallContactRecord
{
    TBallOwner owner;
};
static_assert(sizeof(TBallContactRecord) == 32, "one record never straddles two cache lines");

// The snapshots and contact records of every registered ball, by place in the world's ball pool.
struct TBallSnapshots
{
    const TBallSnapshot* pEntries = nullptr;
    const TBallContactRecord* pRecords = nullptr;
    std::size_t nCount = 0;
    const CBasicBall* pBase = nullptr;
    // Each ball's sweep start (where it was before the last step), by place.
    const D3DXVECTOR2* pSweepStarts = nullptr;

    // The place of a ball's entry and record; a place of nCount or more for a record from outside the
    // world's pool. The addresses are compared as integers: a record from outside the pool is no element
    // of it, so subtracting the pointers themselves would be undefined. A record below the pool wraps to
    // a place far above nCount.
    std::size_t PlaceOf(const CBasicBall* pBall) const
    {
        return (reinterpret_cast<std::uintptr_t>(pBall) - reinterpret_cast<std::uintptr_t>(pBase)) /
               sizeof(CBasicBall);
    }
    // The contact record of a ball, or null for a record from outside the world's pool.
    const TBallContactRecord* RecordOf(const CBasicBall* pBall) const { return RecordAt(PlaceOf(pBall)); }
    // The contact record at a place, or null for a place of nCount or more.
    const TBallContactRecord* RecordAt(std::size_t i) const { return i < nCount ? &pRecords[i] : nullptr; }
};

// The snapshots of the balls of a grid cell a thread visited recently, as columns. Balls visited one after
// the other mostly start in the same cell; the next one then tests the columns instead of following the
// cell's entries into the snapshots again. The grid and the snapshots stay as they are for the whole
// pass, so the columns do too; they are dropped when a pass begins.
struct alignas(64) TCellColumns
{
    const GridCell* pCell = nullptr;
    alignas(16) float afX[GridCell::kInlineBalls];
    alignas(16) float afY[GridCell::kInlineBalls];
    alignas(16) float afRadius[GridCell::kInlineBalls];
    alignas(16) std::uint32_t adwBody[GridCell::kInlineBalls];
};
