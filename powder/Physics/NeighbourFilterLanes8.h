#pragma once

// The neighbour test in eight lanes (AVX2): the marker CWideNeighbourMarker chooses where the processor
// runs it, in a header so that code compiled for AVX2 as well can call it directly.
#include "powder/Physics/Avx2Lanes.h"
#include "powder/Physics/BallSnapshot.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridCell.h"
#include "powder/Physics/NeighbourFilter.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(RE_HAVE_AVX2_LANES)

namespace lanes8
{

// Entries are found from ball addresses by shifts: ball records and snapshot entries come in sizes
// that are powers of two (otherwise the baseline test runs).
constexpr std::size_t kBallBytes = sizeof(CBasicBall);
constexpr bool kShiftable =
    std::has_single_bit(kBallBytes) && sizeof(TBallSnapshot) == 16 && kBallBytes >= sizeof(TBallSnapshot);
constexpr int kBallShift = std::countr_zero(kBallBytes);
constexpr int kEntryShift = 4;
// A ball's byte distance into the pool is a whole number of records, so one right shift turns it into
// the byte distance of its entry.
constexpr int kRecordToEntryShift = kShiftable ? kBallShift - kEntryShift : 0;

struct TProbeLanes8
{
    __m256 x;
    __m256 y;
    __m256 r;
    __m256i skip;
    __m256i never;
};

RE_TARGET_AVX2 inline TProbeLanes8 ProbeLanes8(const TOverlapProbe& probe)
{
    const bool bSkipBody = probe.dwSkipBody != TBallSnapshot::kNoBody;
    return {_mm256_set1_ps(probe.x), _mm256_set1_ps(probe.y), _mm256_set1_ps(probe.fRadius),
            _mm256_set1_epi32(bSkipBody ? static_cast<int>(probe.dwSkipBody) : -1),
            _mm256_set1_epi32(bSkipBody ? 0 : -1)};
}

// The operations of ProbeOverlaps, in its order, on eight balls given as columns.
RE_TARGET_AVX2 inline std::uint64_t ColumnMask8(const TProbeLanes8& p, __m256 x, __m256 y, __m256 r, __m256 b)
{
    const __m256 dx = _mm256_sub_ps(p.x, x);
    const __m256 dy = _mm256_sub_ps(p.y, y);
    const __m256 distSq = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
    const __m256 reach = _mm256_add_ps(p.r, r);
    const __m256 overlap = _mm256_cmp_ps(_mm256_mul_ps(reach, reach), distSq, _CMP_GT_OS);
    const __m256i sameBody = _mm256_andnot_si256(p.never, _mm256_cmpeq_epi32(_mm256_castps_si256(b), p.skip));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(sameBody), overlap))));
}

// The snapshot entries at byte offsets lo (low half) and hi (high half) of one register.
RE_TARGET_AVX2 inline __m256 LoadEntryPair(const char* pEntryBytes, long long lo, long long hi)
{
    return LoadPairOfRows(reinterpret_cast<const float*>(pEntryBytes + lo),
                          reinterpret_cast<const float*>(pEntryBytes + hi));
}

// Called directly by code compiled for AVX2 too (TInlineWideMarker, in the collision pass's wide
// slices); elsewhere through CWideNeighbourMarker.
[[gnu::always_inline]] RE_TARGET_AVX2 inline bool
MarkInlineCell8(const GridCell& cell, const TOverlapProbe& probe, const TBallSnapshots& snapshots,
                TCellColumns& columns, std::uint64_t& qwHits)
{
    static_assert(GridCell::kInlineBalls % 8 == 0, "a group of eight never reads past the inline balls");
    const int nCount = cell.GetBallCount();
    const TProbeLanes8 p = ProbeLanes8(probe);
    // Lanes past the count belong to no ball.
    const std::uint64_t qwLive = (std::uint64_t{1} << nCount) - 1u;
    std::uint64_t qwMarks = 0;
    if (columns.pCell == &cell)
    {
        for (int k = 0; k < nCount; k += 8)
        {
            const std::uint64_t qwMask =
                ColumnMask8(p, _mm256_loadu_ps(&columns.afX[k]), _mm256_loadu_ps(&columns.afY[k]),
                            _mm256_loadu_ps(&columns.afRadius[k]),
                            _mm256_castsi256_ps(
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&columns.adwBody[k]))));
            qwMarks |= qwMask << k;
        }
        qwHits = qwMarks & qwLive;
        return true;
    }
    columns.pCell = nullptr;
    CBasicBall* const* const ppInline = cell.GetInlineBalls();
    // Ball k's entry is (ball - base) / ball size; a ball lies in the snapshots when that is below the
    // count, which is an unsigned compare of the byte distances (signed, with the sign bit flipped).
    const __m256i vBase = _mm256_set1_epi64x(reinterpret_cast<long long>(snapshots.pBase));
    const __m256i vSign = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
    const __m256i vLimit =
        _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(snapshots.nCount * kBallBytes)), vSign);
    const __m256i vLanesLo = _mm256_setr_epi64x(0, 1, 2, 3);
    const __m256i vLanesHi = _mm256_setr_epi64x(4, 5, 6, 7);
    const char* const pEntryBytes = reinterpret_cast<const char*>(snapshots.pEntries);
    for (int k = 0; k < nCount; k += 8)
    {
        // Only the entries under the count are read (the cell's entries past it hold nothing); the lanes
        // past it repeat the group's first ball and are masked off. Full groups take the same masked
        // loads: whether a group is the last, partial one depends on the cell, and a branch on it is
        // mispredicted about once a cell.
        const __m256i vLeft = _mm256_set1_epi64x(nCount - k);
        const __m256i vInLo = _mm256_cmpgt_epi64(vLeft, vLanesLo);
        const __m256i vInHi = _mm256_cmpgt_epi64(vLeft, vLanesHi);
        __m256i lo = _mm256_sub_epi64(
            _mm256_maskload_epi64(reinterpret_cast<const long long*>(&ppInline[k]), vInLo), vBase);
        __m256i hi = _mm256_sub_epi64(
            _mm256_maskload_epi64(reinterpret_cast<const long long*>(&ppInline[k + 4]), vInHi), vBase);
        const __m256i first = _mm256_permute4x64_epi64(lo, 0);
        lo = _mm256_blendv_epi8(first, lo, vInLo);
        hi = _mm256_blendv_epi8(first, hi, vInHi);
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi64(vLimit, _mm256_xor_si256(lo, vSign)),
                                                _mm256_cmpgt_epi64(vLimit, _mm256_xor_si256(hi, vSign)));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(inside)) != 0xF)
            return false;
        // Byte offsets of the entries.
        alignas(32) long long aqwAt[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(&aqwAt[0]), _mm256_srli_epi64(lo, kRecordToEntryShift));
        _mm256_store_si256(reinterpret_cast<__m256i*>(&aqwAt[4]), _mm256_srli_epi64(hi, kRecordToEntryShift));
        __m256 x = LoadEntryPair(pEntryBytes, aqwAt[0], aqwAt[4]);
        __m256 y = LoadEntryPair(pEntryBytes, aqwAt[1], aqwAt[5]);
        __m256 r = LoadEntryPair(pEntryBytes, aqwAt[2], aqwAt[6]);
        __m256 b = LoadEntryPair(pEntryBytes, aqwAt[3], aqwAt[7]);
        TransposeHalves(x, y, r, b);
        _mm256_storeu_ps(&columns.afX[k], x);
        _mm256_storeu_ps(&columns.afY[k], y);
        _mm256_storeu_ps(&columns.afRadius[k], r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&columns.adwBody[k]), _mm256_castps_si256(b));
        qwMarks |= ColumnMask8(p, x, y, r, b) << k;
    }
    columns.pCell = &cell;
    qwHits = qwMarks & qwLive;
    return true;
}

} // namespace lanes8

// The eight-lane test called directly; only code compiled for AVX2 may use it, and only where
// CWideNeighbourMarker chose it.
struct TInlineWideMarker
{
    static constexpr bool kAvx2Build = true;
    RE_TARGET_AVX2 static bool Mark(const GridCell& cell, const TOverlapProbe& probe,
                                    const TBallSnapshots& snapshots, TCellColumns& columns,
                                    std::uint64_t& qwHits)
    {
        return lanes8::MarkInlineCell8(cell, probe, snapshots, columns, qwHits);
    }
};

#endif
