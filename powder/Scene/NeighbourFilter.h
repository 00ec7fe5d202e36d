#pragma once

#include "powder/Physics/GridCell.h"
#include "powder/Scene/SceneCollisionPass.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Calls visit(pOther, snapshot) for every ball of the cell whose disc overlaps the disc at (bx, by) of
// radius fRadius (sum of radii squared above the squared distance), in the cell's order, except the
// balls of body dwSkipBody (none when it is kNoBody); fallback(ball) gives the snapshot of a ball from
// outside the snapshots. The test of four balls at a time computes exactly what the test of one does,
// lane by lane, so the choice never changes a result.
template <typename Fallback, typename Visit>
inline void ForEachOverlappingBall(const GridCell& cell, float bx, float by, float fRadius,
                                   std::uint32_t dwSkipBody, const TBallSnapshots& snapshots,
                                   Fallback&& fallback, Visit&& visit)
{
    const bool bSkipBody = dwSkipBody != TBallSnapshot::kNoBody;
    const int nCount = cell.GetBallCount();
    auto testOne = [&](int k)
    {
        CBasicBall* pOther = cell.GetBall(k);
        const std::size_t i = static_cast<std::size_t>(pOther - snapshots.pBase);
        const TBallSnapshot other = i < snapshots.nCount ? snapshots.pEntries[i] : fallback(*pOther);
        const float dx = bx - other.x;
        const float dy = by - other.y;
        const float fDistSq = dx * dx + dy * dy;
        const float fReach = fRadius + other.fRadius;
        if (fReach * fReach > fDistSq && !(bSkipBody && other.dwBody == dwSkipBody))
            visit(pOther, other);
    };
    int k = 0;
#if defined(__SSE2__)
    // Crowded cells keep their last balls elsewhere; most hold all of them inline.
    const bool bAllInline = nCount <= GridCell::kInlineBalls;
    CBasicBall* const* const ppInline = cell.GetInlineBalls();
    const __m128 vx = _mm_set1_ps(bx);
    const __m128 vy = _mm_set1_ps(by);
    const __m128 vr = _mm_set1_ps(fRadius);
    const __m128i vSkip = _mm_set1_epi32(bSkipBody ? static_cast<int>(dwSkipBody) : -1);
    const __m128i vNever = _mm_set1_epi32(bSkipBody ? 0 : -1);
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
        const std::size_t ai[4] = {static_cast<std::size_t>(apOther[0] - snapshots.pBase),
                                   static_cast<std::size_t>(apOther[1] - snapshots.pBase),
                                   static_cast<std::size_t>(apOther[2] - snapshots.pBase),
                                   static_cast<std::size_t>(apOther[3] - snapshots.pBase)};
        const std::size_t n = snapshots.nCount;
        if (!((ai[0] < n) & (ai[1] < n) & (ai[2] < n) & (ai[3] < n)))
        {
            for (int j = 0; j < 4; ++j)
                testOne(k + j);
            continue;
        }
        // Rows (x, y, radius, body) of four balls become columns of four x, four y, four radii.
        __m128 x = _mm_loadu_ps(&snapshots.pEntries[ai[0]].x);
        __m128 y = _mm_loadu_ps(&snapshots.pEntries[ai[1]].x);
        __m128 r = _mm_loadu_ps(&snapshots.pEntries[ai[2]].x);
        __m128 b = _mm_loadu_ps(&snapshots.pEntries[ai[3]].x);
        _MM_TRANSPOSE4_PS(x, y, r, b);
        const __m128 dx = _mm_sub_ps(vx, x);
        const __m128 dy = _mm_sub_ps(vy, y);
        const __m128 distSq = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        const __m128 reach = _mm_add_ps(vr, r);
        const __m128 overlap = _mm_cmpgt_ps(_mm_mul_ps(reach, reach), distSq);
        // Lanes of the skipped body drop out (vNever keeps every lane when no body is skipped).
        const __m128i sameBody = _mm_andnot_si128(vNever, _mm_cmpeq_epi32(_mm_castps_si128(b), vSkip));
        unsigned nMask =
            static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(_mm_castsi128_ps(sameBody), overlap)));
        while (nMask)
        {
            const int j = __builtin_ctz(nMask);
            nMask &= nMask - 1;
            visit(apOther[j], snapshots.pEntries[ai[j]]);
        }
    }
#endif
    for (; k < nCount; ++k)
        testOne(k);
}
