#include "powder/Physics/SolverBatchesWide.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/SpringViews.h"

#include "powder/Physics/Avx2Lanes.h"

#if defined(RE_HAVE_AVX2_LANES)

namespace
{

// (x, y, vx, vy) of ball0 less those of ball1, for springs j and j + 4.
template <typename TView> RE_TARGET_AVX2 inline __m256 MotionDifference(const TView& springs, int j)
{
    return _mm256_sub_ps(LoadPairOfRows(&springs.Ball0(j)->m_vPos.x, &springs.Ball0(j + 4)->m_vPos.x),
                         LoadPairOfRows(&springs.Ball1(j)->m_vPos.x, &springs.Ball1(j + 4)->m_vPos.x));
}

// Eight columns of x and y as (x, y) pairs at pf, in record order.
RE_TARGET_AVX2 inline void StorePairs(float* pf, __m256 x, __m256 y)
{
    // (x0 y0 x1 y1 | x4 y4 x5 y5) and (x2 y2 x3 y3 | x6 y6 x7 y7).
    const __m256 lo = _mm256_unpacklo_ps(x, y);
    const __m256 hi = _mm256_unpackhi_ps(x, y);
    _mm256_storeu_ps(pf, _mm256_permute2f128_ps(lo, hi, 0x20));
    _mm256_storeu_ps(pf + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
}

// Forces of eight springs as (x, y) pairs at pfForce (inlined into each kernel: a call per eight
// springs costs more than it saves).
template <typename TView>
RE_TARGET_AVX2 inline __attribute__((always_inline)) void ComputeEightSprings(const TView& springs,
                                                                              float* pfForce)
{
    __m256 dx = MotionDifference(springs, 0);
    __m256 dy = MotionDifference(springs, 1);
    __m256 dvx = MotionDifference(springs, 2);
    __m256 dvy = MotionDifference(springs, 3);
    TransposeHalves(dx, dy, dvx, dvy);
    // (K, D, rest length, and a word no force reads) of each spring.
    __m256 k = LoadPairOfRows(springs.Constants(0), springs.Constants(4));
    __m256 d = LoadPairOfRows(springs.Constants(1), springs.Constants(5));
    __m256 rest = LoadPairOfRows(springs.Constants(2), springs.Constants(6));
    __m256 unused = LoadPairOfRows(springs.Constants(3), springs.Constants(7));
    TransposeHalves(k, d, rest, unused);

    const __m256 lengthSq = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
    const __m256 hasLength = _mm256_cmp_ps(lengthSq, _mm256_setzero_ps(), _CMP_GT_OS);
    const __m256 r = _mm256_and_ps(hasLength, _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(lengthSq)));
    const __m256 nx = _mm256_mul_ps(dx, r);
    const __m256 ny = _mm256_mul_ps(dy, r);
    const __m256 length = _mm256_mul_ps(lengthSq, r);
    const __m256 vn = _mm256_add_ps(_mm256_mul_ps(dvx, nx), _mm256_mul_ps(dvy, ny));
    const __m256 f = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(length, rest), k), _mm256_mul_ps(vn, d));
    StorePairs(pfForce, _mm256_mul_ps(f, nx), _mm256_mul_ps(f, ny));
}

template <typename TView>
RE_TARGET_AVX2 int ComputeSpringsEightAtATime(const TView& springs, int nCount, TSpringForceBatch& batch)
{
    int i = 0;
    for (; i + 8 <= nCount; i += 8)
        ComputeEightSprings(springs.From(i), &batch.afForce[2 * i]);
    return i;
}

RE_TARGET_AVX2 int ComputeSpringRecordsEightAtATime(CBallSpring* const* ppSprings, int nCount,
                                                    TSpringForceBatch& batch)
{
    return ComputeSpringsEightAtATime(TSpringRecordsView{ppSprings}, nCount, batch);
}

RE_TARGET_AVX2 int ComputeStreamedSpringsEightAtATime(TSpringStreamView springs, int nCount,
                                                      TSpringForceBatch& batch)
{
    return ComputeSpringsEightAtATime(springs, nCount, batch);
}

// Two positions (x, y) of one element in a 128-bit half.
RE_TARGET_AVX2 inline __m128 LoadTwoPositions(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&a)));
    return _mm_castpd_ps(_mm_loadh_pd(_mm_castps_pd(lo), reinterpret_cast<const double*>(&b)));
}

RE_TARGET_AVX2 inline __m256 TwoElementRows(const __m128 lo, const __m128 hi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

// (x0, y0, x1, y1) of elements j and j + 4.
RE_TARGET_AVX2 inline __m256 FirstCorners(const CBallAreaElement& lo, const CBallAreaElement& hi)
{
    return TwoElementRows(LoadTwoPositions(lo.m_pBall0->m_vPos, lo.m_pBall1->m_vPos),
                          LoadTwoPositions(hi.m_pBall0->m_vPos, hi.m_pBall1->m_vPos));
}

// (x2, y2, x2, y2) of elements j and j + 4 (only the first two lanes are read).
RE_TARGET_AVX2 inline __m256 LastCorner(const CBallAreaElement& lo, const CBallAreaElement& hi)
{
    return TwoElementRows(LoadTwoPositions(lo.m_pBall2->m_vPos, lo.m_pBall2->m_vPos),
                          LoadTwoPositions(hi.m_pBall2->m_vPos, hi.m_pBall2->m_vPos));
}

RE_TARGET_AVX2 void ComputeEightElements(CBallAreaElement* const* pp, TAreaForceBatch& batch, int i)
{
    __m256 x0 = FirstCorners(*pp[0], *pp[4]);
    __m256 y0 = FirstCorners(*pp[1], *pp[5]);
    __m256 x1 = FirstCorners(*pp[2], *pp[6]);
    __m256 y1 = FirstCorners(*pp[3], *pp[7]);
    TransposeHalves(x0, y0, x1, y1);
    __m256 x2 = LastCorner(*pp[0], *pp[4]);
    __m256 y2 = LastCorner(*pp[1], *pp[5]);
    __m256 c2 = LastCorner(*pp[2], *pp[6]);
    __m256 c3 = LastCorner(*pp[3], *pp[7]);
    TransposeHalves(x2, y2, c2, c3);
    // (K, D, rest area, area) of each element.
    __m256 k = LoadPairOfRows(&pp[0]->m_fK, &pp[4]->m_fK);
    __m256 d = LoadPairOfRows(&pp[1]->m_fK, &pp[5]->m_fK);
    __m256 rest = LoadPairOfRows(&pp[2]->m_fK, &pp[6]->m_fK);
    __m256 unused = LoadPairOfRows(&pp[3]->m_fK, &pp[7]->m_fK);
    TransposeHalves(k, d, rest, unused);

    const __m256 area = _mm256_mul_ps(
        _mm256_set1_ps(0.5f), _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(y2, y0), _mm256_sub_ps(x1, x0)),
                                            _mm256_mul_ps(_mm256_sub_ps(y1, y0), _mm256_sub_ps(x2, x0))));
    _mm256_storeu_ps(&batch.afArea[i], area);
    const __m256 s = _mm256_mul_ps(_mm256_sub_ps(area, rest), k);
    const __m256 fromX[3] = {x1, x2, x0};
    const __m256 fromY[3] = {y1, y2, y0};
    const __m256 toX[3] = {x2, x0, x1};
    const __m256 toY[3] = {y2, y0, y1};
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    __m256i edges = _mm256_setzero_si256();
    for (int e = 0; e < 3; ++e)
    {
        const __m256 ex = _mm256_sub_ps(toX[e], fromX[e]);
        const __m256 ey = _mm256_sub_ps(toY[e], fromY[e]);
        const __m256 lengthSq = _mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey));
        const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(lengthSq));
        // Not "greater": a NaN length is pushed as it comes, as in the one-element path.
        const __m256 pushes = _mm256_cmp_ps(lengthSq, _mm256_set1_ps(kDegenerateEdgeLengthSq), _CMP_NLE_US);
        // An edge that does not push leaves zeros, as the one-element path does.
        StorePairs(&batch.afPush[e][2 * i], _mm256_and_ps(pushes, _mm256_mul_ps(s, _mm256_mul_ps(ey, r))),
                   _mm256_and_ps(pushes, _mm256_mul_ps(s, _mm256_mul_ps(_mm256_xor_ps(ex, signBit), r))));
        edges =
            _mm256_or_si256(edges, _mm256_and_si256(_mm256_castps_si256(pushes), _mm256_set1_epi32(1 << e)));
    }
    // Eight 32-bit masks become eight bytes.
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(edges), _mm256_extracti128_si256(edges, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&batch.abEdges[i]), _mm_packus_epi16(words, words));
}

RE_TARGET_AVX2 int ComputeElementsEightAtATime(CBallAreaElement* const* ppElements, int nCount,
                                               TAreaForceBatch& batch)
{
    int i = 0;
    for (; i + 8 <= nCount; i += 8)
        ComputeEightElements(ppElements + i, batch, i);
    return i;
}

TWideSolverKernels ChooseKernels()
{
    if (!ProcessorHasAvx2())
        return {};
    return {&ComputeSpringRecordsEightAtATime, &ComputeElementsEightAtATime,
            &ComputeStreamedSpringsEightAtATime, SupportedSpringClusterKernel()};
}

} // namespace

TWideSolverKernels CWideSolverBatches::Supported()
{
    static const TWideSolverKernels s_Supported = ChooseKernels();
    return s_Supported;
}
#else
TWideSolverKernels CWideSolverBatches::Supported()
{
    return {};
}
#endif

TWideSolverKernels CWideSolverBatches::s_Kernels = CWideSolverBatches::Supported();
