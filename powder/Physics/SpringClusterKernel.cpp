#include "powder/Physics/SpringClusterKernel.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// Sixteen lanes; no "fma": a fused multiply-add rounds once where the spring pass rounds twice.
#define RE_TARGET_AVX512 __attribute__((target("avx512f")))

// The compiler's own sixteen-lane intrinsics start from deliberately undefined registers, which its
// warnings take for uninitialised variables once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace
{

// Sixteen lane numbers stored as bytes.
RE_TARGET_AVX512 inline __m512i LoadLanes(const std::uint8_t* pLanes)
{
    return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pLanes)));
}

// Bytes from a record's start to one of its fields.
inline int FieldOffset(const CBasicBall* pBall, const D3DXVECTOR2& field)
{
    return static_cast<int>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(pBall));
}

// Positions and velocities of the cluster's balls, lane by lane.
struct TClusterMotion
{
    __m512 x;
    __m512 y;
    __m512 vx;
    __m512 vy;
};

// Four consecutive words of each ball's record, lane by lane.
struct TFourFields
{
    __m512 first;
    __m512 second;
    __m512 third;
    __m512 fourth;
};

// The four words at nField bytes into each ball's record, lane by lane: the rows of balls k, k + 4, k + 8 and
// k + 12 in row k, then each 128-bit block transposed four by four. Plain loads, which the processor
// starts as soon as it meets them.
RE_TARGET_AVX512 inline TFourFields LoadFourFields(const char* pPool, const std::int32_t* pOffsets,
                                                   int nField)
{
    __m512 rows[4];
    for (int k = 0; k < 4; ++k)
    {
        const auto row = [&](int nBall)
        { return _mm_loadu_ps(reinterpret_cast<const float*>(pPool + pOffsets[nBall] + nField)); };
        rows[k] = _mm512_insertf32x4(
            _mm512_insertf32x4(_mm512_insertf32x4(_mm512_castps128_ps512(row(k)), row(k + 4), 1), row(k + 8),
                               2),
            row(k + 12), 3);
    }
    const __m512 t0 = _mm512_unpacklo_ps(rows[0], rows[1]);
    const __m512 t1 = _mm512_unpacklo_ps(rows[2], rows[3]);
    const __m512 t2 = _mm512_unpackhi_ps(rows[0], rows[1]);
    const __m512 t3 = _mm512_unpackhi_ps(rows[2], rows[3]);
    return {_mm512_shuffle_ps(t0, t1, 0x44), _mm512_shuffle_ps(t0, t1, 0xEE), _mm512_shuffle_ps(t2, t3, 0x44),
            _mm512_shuffle_ps(t2, t3, 0xEE)};
}

// Each live lane's (x, y) pair of forceX and forceY back to its ball's force.
RE_TARGET_AVX512 inline void StoreForces(char* pPool, const std::int32_t* pOffsets, int nBalls, int nField,
                                         __m512 forceX, __m512 forceY)
{
    // Block j of the low pairs holds balls 4j and 4j + 1, of the high pairs balls 4j + 2 and 4j + 3.
    alignas(64) float afPairs[2][kClusterLanes];
    _mm512_store_ps(afPairs[0], _mm512_unpacklo_ps(forceX, forceY));
    _mm512_store_ps(afPairs[1], _mm512_unpackhi_ps(forceX, forceY));
    for (int i = 0; i < nBalls; ++i)
    {
        const float* pPair = &afPairs[(i >> 1) & 1][(i & ~3) + 2 * (i & 1)];
        std::memcpy(pPool + pOffsets[i] + nField, pPair, 2 * sizeof(float));
    }
}

// Springs [nFirst, nFirst + 16) of the cluster: their forces along each spring, as the spring pass
// works them out, to pfX and pfY.
RE_TARGET_AVX512 inline void ComputeSixteenSprings(const TSpringClusterView& cluster, int nFirst,
                                                   const TClusterMotion& motion, float* pfX, float* pfY)
{
    const __m512i ball0 = LoadLanes(cluster.pBall0 + nFirst);
    const __m512i ball1 = LoadLanes(cluster.pBall1 + nFirst);
    const __m512 dx =
        _mm512_sub_ps(_mm512_permutexvar_ps(ball0, motion.x), _mm512_permutexvar_ps(ball1, motion.x));
    const __m512 dy =
        _mm512_sub_ps(_mm512_permutexvar_ps(ball0, motion.y), _mm512_permutexvar_ps(ball1, motion.y));
    const __m512 dvx =
        _mm512_sub_ps(_mm512_permutexvar_ps(ball0, motion.vx), _mm512_permutexvar_ps(ball1, motion.vx));
    const __m512 dvy =
        _mm512_sub_ps(_mm512_permutexvar_ps(ball0, motion.vy), _mm512_permutexvar_ps(ball1, motion.vy));
    const __m512 k = cluster.pK ? _mm512_loadu_ps(cluster.pK + nFirst) : _mm512_set1_ps(cluster.fK);
    const __m512 d = cluster.pD ? _mm512_loadu_ps(cluster.pD + nFirst) : _mm512_set1_ps(cluster.fD);
    const __m512 rest = _mm512_loadu_ps(cluster.pRestLength + nFirst);

    const __m512 lengthSq = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
    // Coincident balls have no direction: no force.
    const __mmask16 hasLength = _mm512_cmp_ps_mask(lengthSq, _mm512_setzero_ps(), _CMP_GT_OS);
    const __m512 r = _mm512_maskz_div_ps(hasLength, _mm512_set1_ps(1.0f), _mm512_sqrt_ps(lengthSq));
    const __m512 nx = _mm512_mul_ps(dx, r);
    const __m512 ny = _mm512_mul_ps(dy, r);
    const __m512 length = _mm512_mul_ps(lengthSq, r);
    const __m512 vn = _mm512_add_ps(_mm512_mul_ps(dvx, nx), _mm512_mul_ps(dvy, ny));
    const __m512 f = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(length, rest), k), _mm512_mul_ps(vn, d));
    _mm512_store_ps(pfX, _mm512_mul_ps(f, nx));
    _mm512_store_ps(pfY, _mm512_mul_ps(f, ny));
}

// v with its sign flipped in the lanes of wLanes. Adding the flipped value rounds as subtracting the
// value does, to the bit.
RE_TARGET_AVX512 inline __m512 NegatedIn(__mmask16 wLanes, __m512 v)
{
    return _mm512_castsi512_ps(
        _mm512_xor_si512(_mm512_castps_si512(v), _mm512_maskz_set1_epi32(wLanes, INT32_MIN)));
}

// One colour's forces: each ball pulled by a spring of the colour loses its force, then each ball
// pushed gains it, as the spring pass gives them to ball0 and then to ball1. A ball takes the force of
// its first spring as one addition, the pull's negated; only a ball also pushed after its pull takes a
// second.
RE_TARGET_AVX512 inline void AddColor(const TSpringClusterColor& color, const float* pfX, const float* pfY,
                                      __m512& forceX, __m512& forceY)
{
    const __m512 colorX = _mm512_loadu_ps(pfX + color.nFirst);
    const __m512 colorY = _mm512_loadu_ps(pfY + color.nFirst);
    const __m512i first = LoadLanes(color.aFirst);
    const auto taking = static_cast<__mmask16>(color.wPulled | color.wPushed);
    forceX = _mm512_mask_add_ps(forceX, taking, forceX,
                                NegatedIn(color.wPulled, _mm512_permutexvar_ps(first, colorX)));
    forceY = _mm512_mask_add_ps(forceY, taking, forceY,
                                NegatedIn(color.wPulled, _mm512_permutexvar_ps(first, colorY)));
    const auto both = static_cast<__mmask16>(color.wPulled & color.wPushed);
    if (both != 0)
    {
        const __m512i push = LoadLanes(color.aPush);
        forceX = _mm512_mask_add_ps(forceX, both, forceX, _mm512_permutexvar_ps(push, colorX));
        forceY = _mm512_mask_add_ps(forceY, both, forceY, _mm512_permutexvar_ps(push, colorY));
    }
}

// The elements' areas, and each edge's push on its opposite vertex and whether it pushes (every bit set
// or none), element by element; each colour reads sixteen from its first element on, so sixteen entries
// follow the last group.
struct TClusterElementPushes
{
    static constexpr int kEntries = kMaxClusterElements + kClusterLanes;
    alignas(64) float afArea[kEntries];
    alignas(64) float afX[3][kEntries];
    alignas(64) float afY[3][kEntries];
    alignas(64) std::int32_t anPushes[3][kEntries];
};

// -p, by its sign bit alone.
RE_TARGET_AVX512 inline __m512 Negated(__m512 p)
{
    return NegatedIn(static_cast<__mmask16>(0xFFFFu), p);
}

// Elements [nFirst, nFirst + 16) of the cluster, with the operations of the area pass.
// Returns the lanes whose three edges all push.
RE_TARGET_AVX512 inline __mmask16 ComputeSixteenElements(const TSpringClusterView& cluster, int nFirst,
                                                         const TClusterMotion& motion,
                                                         TClusterElementPushes& pushes)
{
    __m512 x[3];
    __m512 y[3];
    for (int c = 0; c < 3; ++c)
    {
        const __m512i corner = LoadLanes(cluster.apCorner[c] + nFirst);
        x[c] = _mm512_permutexvar_ps(corner, motion.x);
        y[c] = _mm512_permutexvar_ps(corner, motion.y);
    }
    const __m512 area =
        _mm512_mul_ps(_mm512_set1_ps(0.5f),
                      _mm512_sub_ps(_mm512_mul_ps(_mm512_sub_ps(y[2], y[0]), _mm512_sub_ps(x[1], x[0])),
                                    _mm512_mul_ps(_mm512_sub_ps(y[1], y[0]), _mm512_sub_ps(x[2], x[0]))));
    _mm512_store_ps(pushes.afArea + nFirst, area);
    const __m512 s = _mm512_mul_ps(_mm512_sub_ps(area, _mm512_loadu_ps(cluster.pRestArea + nFirst)),
                                   _mm512_loadu_ps(cluster.pAreaK + nFirst));
    // The padding after the last element has no edges to ask about.
    const int nReal = cluster.nElements - nFirst;
    const auto real = static_cast<__mmask16>(nReal >= kClusterLanes ? 0xFFFFu : (1u << nReal) - 1u);
    auto allLive = static_cast<__mmask16>(0xFFFFu);
    for (int e = 0; e < 3; ++e)
    {
        // Edge e runs from corner e + 1 to corner e + 2 and pushes corner e.
        const int nFrom = (e + 1) % 3;
        const int nTo = (e + 2) % 3;
        const __m512 ex = _mm512_sub_ps(x[nTo], x[nFrom]);
        const __m512 ey = _mm512_sub_ps(y[nTo], y[nFrom]);
        const __m512 lengthSq = _mm512_add_ps(_mm512_mul_ps(ex, ex), _mm512_mul_ps(ey, ey));
        const __m512 r = _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_sqrt_ps(lengthSq));
        // Not "greater": a NaN length pushes, as in the area pass.
        const __mmask16 live =
            _mm512_cmp_ps_mask(lengthSq, _mm512_set1_ps(kDegenerateEdgeLengthSq), _CMP_NLE_US);
        _mm512_store_ps(pushes.afX[e] + nFirst, _mm512_mul_ps(s, _mm512_mul_ps(ey, r)));
        _mm512_store_ps(pushes.afY[e] + nFirst, _mm512_mul_ps(s, _mm512_mul_ps(Negated(ex), r)));
        _mm512_store_si512(pushes.anPushes[e] + nFirst, _mm512_maskz_set1_epi32(live, -1));
        allLive = static_cast<__mmask16>(allLive & (live | ~real));
    }
    return allLive;
}

// One colour of elements: each of its balls takes the three edges of its element in order, the push of
// the edge opposite it and half of each other edge's push given back. bAllPush: every edge of the
// cluster's elements pushes, so no lane needs to ask whether its edge does.
template <bool bAllPush>
RE_TARGET_AVX512 inline void AddElementColor(const TAreaClusterColor& color,
                                             const TClusterElementPushes& pushes, __m512& forceX,
                                             __m512& forceY)
{
    const __m512i element = LoadLanes(color.aElement);
    const auto nCorners = static_cast<__mmask16>(color.awCorner[0] | color.awCorner[1] | color.awCorner[2]);
    const __m512 half = _mm512_set1_ps(0.5f);
    const int n = color.nFirst;
    for (int e = 0; e < 3; ++e)
    {
        __mmask16 pushing = nCorners;
        if constexpr (!bAllPush)
        {
            const __m512i live =
                _mm512_permutexvar_epi32(element, _mm512_loadu_si512(pushes.anPushes[e] + n));
            pushing = _mm512_mask_test_epi32_mask(nCorners, live, live);
        }
        // A ball is either the corner opposite the edge or one of its ends: one addition each, the half
        // given back negated.
        const auto ends = static_cast<__mmask16>(~color.awCorner[e]);
        const __m512 pushX = _mm512_permutexvar_ps(element, _mm512_loadu_ps(pushes.afX[e] + n));
        const __m512 pushY = _mm512_permutexvar_ps(element, _mm512_loadu_ps(pushes.afY[e] + n));
        const __m512 takenX = _mm512_mask_blend_ps(ends, pushX, NegatedIn(ends, _mm512_mul_ps(half, pushX)));
        const __m512 takenY = _mm512_mask_blend_ps(ends, pushY, NegatedIn(ends, _mm512_mul_ps(half, pushY)));
        forceX = _mm512_mask_add_ps(forceX, pushing, forceX, takenX);
        forceY = _mm512_mask_add_ps(forceY, pushing, forceY, takenY);
    }
}

// The cluster's elements after its springs, on the forces the springs left in the lanes.
RE_TARGET_AVX512 inline void SolveElements(const TSpringClusterView& cluster, const TClusterMotion& motion,
                                           __m512& forceX, __m512& forceY)
{
    TClusterElementPushes pushes;
    int e = 0;
    auto allPush = static_cast<__mmask16>(0xFFFFu);
    for (; e < cluster.nElements; e += kClusterLanes)
        allPush = static_cast<__mmask16>(allPush & ComputeSixteenElements(cluster, e, motion, pushes));
    for (int k = 0; k < 3; ++k)
    {
        _mm512_store_ps(pushes.afX[k] + e, _mm512_setzero_ps());
        _mm512_store_ps(pushes.afY[k] + e, _mm512_setzero_ps());
        _mm512_store_si512(pushes.anPushes[k] + e, _mm512_setzero_si512());
    }
    // A body's edges are hardly ever too short to push: then no colour asks which do.
    if (allPush == 0xFFFFu)
    {
        for (int c = 0; c < cluster.nElementColors; ++c)
            AddElementColor<true>(cluster.pElementColors[c], pushes, forceX, forceY);
    }
    else
    {
        for (int c = 0; c < cluster.nElementColors; ++c)
            AddElementColor<false>(cluster.pElementColors[c], pushes, forceX, forceY);
    }
    if (!cluster.ppElements)
        return;
    for (int j = 0; j < cluster.nElements; ++j)
        cluster.ppElements[j]->m_fArea = pushes.afArea[j];
}

RE_TARGET_AVX512 void SolveClusterInSixteenLanes(const TSpringClusterView& cluster, CBasicBall* pPool)
{
    char* pFirst = reinterpret_cast<char*>(pPool);
    const TFourFields fields =
        LoadFourFields(pFirst, cluster.pBallOffsets, FieldOffset(pPool, pPool->m_vPos));
    const TClusterMotion motion{fields.first, fields.second, fields.third, fields.fourth};
    // Each colour reads sixteen forces from its first spring on: the last group of sixteen is followed
    // by sixteen zeros, never added.
    alignas(64) float afX[kMaxClusterSprings + kClusterLanes];
    alignas(64) float afY[kMaxClusterSprings + kClusterLanes];
    int s = 0;
    for (; s < cluster.nSprings; s += kClusterLanes)
        ComputeSixteenSprings(cluster, s, motion, afX + s, afY + s);
    _mm512_store_ps(afX + s, _mm512_setzero_ps());
    _mm512_store_ps(afY + s, _mm512_setzero_ps());

    // (fx, fy, mass, radius) of each ball: the first two rows are the forces.
    const int nForce = FieldOffset(pPool, pPool->m_vForce);
    const TFourFields forces = LoadFourFields(pFirst, cluster.pBallOffsets, nForce);
    __m512 forceX = forces.first;
    __m512 forceY = forces.second;
    for (int c = 0; c < cluster.nColors; ++c)
        AddColor(cluster.pColors[c], afX, afY, forceX, forceY);
    if (cluster.nElements > 0)
        SolveElements(cluster, motion, forceX, forceY);
    StoreForces(pFirst, cluster.pBallOffsets, cluster.nBalls, nForce, forceX, forceY);
}

} // namespace

#pragma GCC diagnostic pop

TSpringClusterKernel SupportedSpringClusterKernel()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? &SolveClusterInSixteenLanes : nullptr;
}
#else
TSpringClusterKernel SupportedSpringClusterKernel()
{
    return nullptr;
}
#endif
