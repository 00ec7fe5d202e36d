#pragma once

#include "powder/Physics/BallSnapshot.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridCell.h"
#include "powder/Physics/NeighbourFilterWide.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The disc a cell's balls are tested against, and the body whose balls are left out (none when it is
// kNoBody).
struct TOverlapProbe
{
    float x;
    float y;
    float fRadius;
    std::uint32_t dwSkipBody;
};

// The snapshot of a ball of the cell: its entry, or fallback(ball) for a ball from outside the
// snapshots.
template <typename Fallback>
inline TBallSnapshot CellBallSnapshot(const CBasicBall* pBall, const TBallSnapshots& snapshots,
                                      Fallback& fallback)
{
    const std::size_t i = snapshots.PlaceOf(pBall);
    return i < snapshots.nCount ? snapshots.pEntries[i] : fallback(*pBall);
}

// The discs overlap (sum of radii squared above the squared distance) and the ball is not of the
// skipped body.
inline bool ProbeOverlaps(const TOverlapProbe& probe, const TBallSnapshot& other)
{
    const float dx = probe.x - other.x;
    const float dy = probe.y - other.y;
    const float fDistSq = dx * dx + dy * dy;
    const float fReach = probe.fRadius + other.fRadius;
    return fReach * fReach > fDistSq &&
           !(probe.dwSkipBody != TBallSnapshot::kNoBody && other.dwBody == probe.dwSkipBody);
}

// Cells of up to this many balls are marked in one 64-bit word.
inline constexpr int kMarkableCellBalls = 64;

// MarkOverlappingBalls in baseline lanes, for the cells the wide marker does not take. Out of line: the
// visit that asks for it keeps the wide marker's call in its own loop.
template <typename Fallback>
[[gnu::noinline]] std::uint64_t
MarkOverlappingBallsInBaseLanes(const GridCell& cell, const TOverlapProbe& probe,
                                const TBallSnapshots& snapshots, TCellColumns& columns, Fallback& fallback)
{
    const int nCount = cell.GetBallCount();
    std::uint64_t qwHits = 0;
    // Crowded cells keep their last balls elsewhere; most hold all of them inline.
    const bool bAllInline = nCount <= GridCell::kInlineBalls;
    int k = 0;
#if defined(__SSE2__)
    CBasicBall* const* const ppInline = cell.GetInlineBalls();
    const std::size_t n = snapshots.nCount;
    const __m128 vx = _mm_set1_ps(probe.x);
    const __m128 vy = _mm_set1_ps(probe.y);
    const __m128 vr = _mm_set1_ps(probe.fRadius);
    const bool bSkipBody = probe.dwSkipBody != TBallSnapshot::kNoBody;
    const __m128i vSkip = _mm_set1_epi32(bSkipBody ? static_cast<int>(probe.dwSkipBody) : -1);
    const __m128i vNever = _mm_set1_epi32(bSkipBody ? 0 : -1);
    auto indexOf = [&snapshots](const CBasicBall* pBall) { return snapshots.PlaceOf(pBall); };
    // The overlapping balls among four balls given as columns, one bit each.
    auto columnMask = [&](__m128 x, __m128 y, __m128 r, __m128 b)
    {
        const __m128 dx = _mm_sub_ps(vx, x);
        const __m128 dy = _mm_sub_ps(vy, y);
        const __m128 distSq = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        const __m128 reach = _mm_add_ps(vr, r);
        const __m128 overlap = _mm_cmpgt_ps(_mm_mul_ps(reach, reach), distSq);
        // Lanes of the skipped body drop out (vNever keeps every lane when no body is skipped).
        const __m128i sameBody = _mm_andnot_si128(vNever, _mm_cmpeq_epi32(_mm_castps_si128(b), vSkip));
        return static_cast<std::uint64_t>(
            _mm_movemask_ps(_mm_andnot_ps(_mm_castsi128_ps(sameBody), overlap)));
    };
    // The balls of an inline list whose columns the visiting thread already holds.
    if (bAllInline && columns.pCell == &cell)
    {
        for (; k < nCount; k += 4)
        {
            const std::uint64_t qwMask = columnMask(
                _mm_load_ps(&columns.afX[k]), _mm_load_ps(&columns.afY[k]), _mm_load_ps(&columns.afRadius[k]),
                _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(&columns.adwBody[k]))));
            qwHits |= qwMask << k;
        }
        // Lanes past the count belong to no ball.
        return qwHits & ((std::uint64_t{1} << nCount) - 1u);
    }
    // Columns are kept of inline lists whose balls all have snapshots.
    bool bKeepColumns = bAllInline;
    // The overlapping balls among four snapshot entries, one bit each; their columns are kept at k.
    auto overlapMask = [&](const std::size_t(&ai)[4], int nAt)
    {
        // Rows (x, y, radius, body) of four balls become columns of four x, four y, four radii.
        __m128 x = _mm_loadu_ps(&snapshots.pEntries[ai[0]].x);
        __m128 y = _mm_loadu_ps(&snapshots.pEntries[ai[1]].x);
        __m128 r = _mm_loadu_ps(&snapshots.pEntries[ai[2]].x);
        __m128 b = _mm_loadu_ps(&snapshots.pEntries[ai[3]].x);
        _MM_TRANSPOSE4_PS(x, y, r, b);
        if (bKeepColumns)
        {
            _mm_store_ps(&columns.afX[nAt], x);
            _mm_store_ps(&columns.afY[nAt], y);
            _mm_store_ps(&columns.afRadius[nAt], r);
            _mm_store_si128(reinterpret_cast<__m128i*>(&columns.adwBody[nAt]), _mm_castps_si128(b));
        }
        return columnMask(x, y, r, b);
    };
    for (; k + 4 <= nCount; k += 4)
    {
        CBasicBall* apOther[4];
        if (bAllInline)
        {
            apOther[0] = ppInline[k];
            apOther[1] = ppInline[k + 1];
            apOther[2] = ppInline[k + 2];
            apOther[3] = ppInline[k + 3];
        }
        else
        {
            for (int j = 0; j < 4; ++j)
                apOther[j] = cell.GetBall(k + j);
        }
        const std::size_t ai[4] = {indexOf(apOther[0]), indexOf(apOther[1]), indexOf(apOther[2]),
                                   indexOf(apOther[3])};
        if ((ai[0] < n) & (ai[1] < n) & (ai[2] < n) & (ai[3] < n))
        {
            qwHits |= overlapMask(ai, k) << k;
            continue;
        }
        bKeepColumns = false;
        for (int j = 0; j < 4; ++j)
        {
            if (ProbeOverlaps(probe, CellBallSnapshot(apOther[j], snapshots, fallback)))
                qwHits |= std::uint64_t{1} << (k + j);
        }
    }
    // The last one to three balls of an inline list as one more group of four: it starts at a multiple
    // of four, and so does the end of the inline array, so the entries past the count still lie in the
    // array. Their lanes repeat the group's first ball and are masked off.
    static_assert(GridCell::kInlineBalls % 4 == 0);
    const int nLeft = nCount - k;
    if (bAllInline && nLeft > 0)
    {
        CBasicBall* const pFirst = ppInline[k];
        const std::size_t i0 = indexOf(pFirst);
        const std::size_t ai[4] = {i0, nLeft > 1 ? indexOf(ppInline[k + 1]) : i0,
                                   nLeft > 2 ? indexOf(ppInline[k + 2]) : i0, i0};
        if ((ai[0] < n) & (ai[1] < n) & (ai[2] < n))
        {
            const std::uint64_t qwLive = (std::uint64_t{1} << nLeft) - 1u;
            qwHits |= (overlapMask(ai, k) & qwLive) << k;
            columns.pCell = bKeepColumns ? &cell : nullptr;
            return qwHits;
        }
        bKeepColumns = false;
    }
    columns.pCell = bKeepColumns && nLeft <= 0 ? &cell : nullptr;
#else
    static_cast<void>(columns);
#endif
    for (; k < nCount; ++k)
    {
        if (ProbeOverlaps(probe, CellBallSnapshot(cell.GetBall(k), snapshots, fallback)))
            qwHits |= std::uint64_t{1} << k;
    }
    return qwHits;
}

// The wide marker chosen for this processor, called through its pointer: false without one.
struct TChosenWideMarker
{
    // Code compiled for the x86-64 baseline calls it.
    static constexpr bool kAvx2Build = false;
    static bool Mark(const GridCell& cell, const TOverlapProbe& probe, const TBallSnapshots& snapshots,
                     TCellColumns& columns, std::uint64_t& qwHits)
    {
        const TInlineCellMarker pfnWide = CWideNeighbourMarker::Get();
        return pfnWide && pfnWide(cell, probe, snapshots, columns, qwHits);
    }
};

// Bit k set: ball k of the cell overlaps the probe. The cell holds at most kMarkableCellBalls balls.
// The test of eight or four balls at a time computes exactly what the test of one does, lane by lane,
// so the choice never changes a result; it only tells which balls to visit. Marker::Mark is the wide
// test tried first (TChosenWideMarker's signature); the baseline lanes test the cells it leaves.
template <typename Marker, typename Fallback>
inline std::uint64_t MarkOverlappingBalls(const GridCell& cell, const TOverlapProbe& probe,
                                          const TBallSnapshots& snapshots, TCellColumns& columns,
                                          Fallback& fallback)
{
    std::uint64_t qwHits = 0;
    if (cell.GetBallCount() <= GridCell::kInlineBalls &&
        Marker::Mark(cell, probe, snapshots, columns, qwHits))
        return qwHits;
    return MarkOverlappingBallsInBaseLanes(cell, probe, snapshots, columns, fallback);
}

// Calls visit(pOther, snapshot, nPlace) for the balls marked in qwHits (bit k for ball k of the cell, which
// holds at most kMarkableCellBalls balls), in the cell's order; nPlace is the ball's place in the snapshots
// (TBallSnapshots::PlaceOf), nCount or more for a ball from outside them, whose snapshot is fallback(ball).
// Where the columns hold the cell (every ball inline, every one with a snapshot), the snapshots are read
// from them: the lines of the entries are not asked for again.
// Inline in its callers' builds (the collision pass's AVX2 touches among them).
template <typename Fallback, typename Visit>
[[gnu::always_inline]] inline void ForEachMarkedBall(const GridCell& cell, const TBallSnapshots& snapshots,
                                                     const TCellColumns& columns, std::uint64_t qwHits,
                                                     Fallback&& fallback, Visit&& visit)
{
    if (columns.pCell == &cell)
    {
        CBasicBall* const* const ppInline = cell.GetInlineBalls();
        for (; qwHits; qwHits &= qwHits - 1)
        {
            const int k = __builtin_ctzll(qwHits);
            CBasicBall* pOther = ppInline[k];
            visit(pOther,
                  TBallSnapshot{columns.afX[k], columns.afY[k], columns.afRadius[k], columns.adwBody[k]},
                  snapshots.PlaceOf(pOther));
        }
        return;
    }
    for (; qwHits; qwHits &= qwHits - 1)
    {
        CBasicBall* pOther = cell.GetBall(__builtin_ctzll(qwHits));
        visit(pOther, CellBallSnapshot(pOther, snapshots, fallback), snapshots.PlaceOf(pOther));
    }
}

// ForEachOverlappingBall for a cell of more than kMarkableCellBalls balls: each ball tested and visited in
// turn.
template <typename Fallback, typename Visit>
inline void ForEachOverlappingBallOfCrowdedCell(const GridCell& cell, const TOverlapProbe& probe,
                                                const TBallSnapshots& snapshots, Fallback&& fallback,
                                                Visit&& visit)
{
    const int nCount = cell.GetBallCount();
    for (int k = 0; k < nCount; ++k)
    {
        CBasicBall* pOther = cell.GetBall(k);
        const TBallSnapshot other = CellBallSnapshot(pOther, snapshots, fallback);
        if (ProbeOverlaps(probe, other))
            visit(pOther, other, snapshots.PlaceOf(pOther));
    }
}

// Calls visit(pOther, snapshot, nPlace) for every ball of the cell whose disc overlaps the probe's, in
// the cell's order, except the balls of the probe's skipped body; fallback(ball) gives the snapshot of a
// ball from outside the snapshots (ForEachMarkedBall). The balls are marked first and visited afterwards,
// which keeps the few visits out of the tests' branches; the visits may not move the balls. Marker: as
// for MarkOverlappingBalls.
template <typename Marker = TChosenWideMarker, typename Fallback, typename Visit>
inline void ForEachOverlappingBall(const GridCell& cell, const TOverlapProbe& probe,
                                   const TBallSnapshots& snapshots, TCellColumns& columns,
                                   Fallback&& fallback, Visit&& visit)
{
    if (cell.GetBallCount() > kMarkableCellBalls)
    {
        ForEachOverlappingBallOfCrowdedCell(cell, probe, snapshots, fallback, visit);
        return;
    }
    ForEachMarkedBall(cell, snapshots, columns,
                      MarkOverlappingBalls<Marker>(cell, probe, snapshots, columns, fallback), fallback,
                      visit);
}
