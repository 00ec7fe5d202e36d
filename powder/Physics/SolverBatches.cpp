#include "powder/Physics/SolverBatches.h"

#include "powder/Physics/SolverBatchesWide.h"

#include "powder/Physics/ForcePair.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/SpringViews.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reciprocals and square roots are exact (a division and a square root, in one lane or four), never
// the processor's approximations, so every machine produces the same bits: replays re-simulate.

namespace
{

template <typename TView> void ComputeOneSpring(const TView& springs, int j, float& fx, float& fy)
{
    const CBasicBall& b0 = *springs.Ball0(j);
    const CBasicBall& b1 = *springs.Ball1(j);
    // K, D and the rest length.
    const float* pfConstants = springs.Constants(j);
    const float dx = b0.m_vPos.x - b1.m_vPos.x;
    const float dy = b0.m_vPos.y - b1.m_vPos.y;
    const float fLengthSq = dx * dx + dy * dy;
    // Coincident balls have no direction: no force.
    const float r = fLengthSq > 0.0f ? 1.0f / std::sqrt(fLengthSq) : 0.0f;
    const float nx = dx * r;
    const float ny = dy * r;
    const float fLength = fLengthSq * r;
    const float vn = (b0.m_vVel.x - b1.m_vVel.x) * nx + (b0.m_vVel.y - b1.m_vVel.y) * ny;
    const float f = (fLength - pfConstants[2]) * pfConstants[0] + vn * pfConstants[1];
    fx = f * nx;
    fy = f * ny;
}

#if defined(__SSE2__)
// Position and velocity (x, y, vx, vy) of a ball: the first four lanes of its record.
__m128 LoadMotion(const CBasicBall& ball)
{
    return _mm_load_ps(&ball.m_vPos.x);
}

// Forces of four springs as (x, y) pairs at pfForce.
template <typename TView> void ComputeFourSprings(const TView& springs, float* pfForce)
{
    __m128 dx = _mm_sub_ps(LoadMotion(*springs.Ball0(0)), LoadMotion(*springs.Ball1(0)));
    __m128 dy = _mm_sub_ps(LoadMotion(*springs.Ball0(1)), LoadMotion(*springs.Ball1(1)));
    __m128 dvx = _mm_sub_ps(LoadMotion(*springs.Ball0(2)), LoadMotion(*springs.Ball1(2)));
    __m128 dvy = _mm_sub_ps(LoadMotion(*springs.Ball0(3)), LoadMotion(*springs.Ball1(3)));
    _MM_TRANSPOSE4_PS(dx, dy, dvx, dvy);
    // (K, D, rest length, and a word no force reads) of each spring.
    __m128 k = _mm_loadu_ps(springs.Constants(0));
    __m128 d = _mm_loadu_ps(springs.Constants(1));
    __m128 rest = _mm_loadu_ps(springs.Constants(2));
    __m128 unused = _mm_loadu_ps(springs.Constants(3));
    _MM_TRANSPOSE4_PS(k, d, rest, unused);

    const __m128 lengthSq = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    const __m128 hasLength = _mm_cmpgt_ps(lengthSq, _mm_setzero_ps());
    const __m128 r = _mm_and_ps(hasLength, _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSq)));
    const __m128 nx = _mm_mul_ps(dx, r);
    const __m128 ny = _mm_mul_ps(dy, r);
    const __m128 length = _mm_mul_ps(lengthSq, r);
    const __m128 vn = _mm_add_ps(_mm_mul_ps(dvx, nx), _mm_mul_ps(dvy, ny));
    const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(length, rest), k), _mm_mul_ps(vn, d));
    const __m128 fx = _mm_mul_ps(f, nx);
    const __m128 fy = _mm_mul_ps(f, ny);
    _mm_store_ps(pfForce, _mm_unpacklo_ps(fx, fy));
    _mm_store_ps(pfForce + 4, _mm_unpackhi_ps(fx, fy));
}
#endif

// The push of the edge (from -> to) on its opposite vertex, along the edge's outward normal.
bool ComputeEdgePush(float s, const D3DXVECTOR2& from, const D3DXVECTOR2& to, float& fx, float& fy)
{
    const float ex = to.x - from.x;
    const float ey = to.y - from.y;
    const float fLengthSq = ex * ex + ey * ey;
    if (fLengthSq <= kDegenerateEdgeLengthSq)
        return false;
    const float r = 1.0f / std::sqrt(fLengthSq);
    fx = s * (ey * r);
    fy = s * (-ex * r);
    return true;
}

void ComputeOneElement(CBallAreaElement& element, TAreaForceBatch& batch, int i)
{
    const D3DXVECTOR2 p0 = element.m_pBall0->m_vPos;
    const D3DXVECTOR2 p1 = element.m_pBall1->m_vPos;
    const D3DXVECTOR2 p2 = element.m_pBall2->m_vPos;
    const float fArea = SignedTriangleArea(p0, p1, p2);
    batch.afArea[i] = fArea;
    const float s = (fArea - element.m_fRestArea) * element.m_fK;
    const D3DXVECTOR2* apFrom[3] = {&p1, &p2, &p0};
    const D3DXVECTOR2* apTo[3] = {&p2, &p0, &p1};
    unsigned nEdges = 0;
    for (int e = 0; e < 3; ++e)
    {
        float* pPush = &batch.afPush[e][2 * i];
        pPush[0] = 0.0f;
        pPush[1] = 0.0f;
        if (ComputeEdgePush(s, *apFrom[e], *apTo[e], pPush[0], pPush[1]))
            nEdges |= 1u << e;
    }
    batch.abEdges[i] = static_cast<unsigned char>(nEdges);
}

#if defined(__SSE2__)
// Four elements: positions of their three corners as columns.
void ComputeFourElements(CBallAreaElement* const* pp, TAreaForceBatch& batch, int i)
{
    // (x0, y0, x1, y1) and (x2, y2, -, -) of each element.
    __m128 a0 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[0]->m_pBall0->m_vPos));
    __m128 a1 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[1]->m_pBall0->m_vPos));
    __m128 a2 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[2]->m_pBall0->m_vPos));
    __m128 a3 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[3]->m_pBall0->m_vPos));
    a0 = _mm_loadh_pi(a0, reinterpret_cast<const __m64*>(&pp[0]->m_pBall1->m_vPos));
    a1 = _mm_loadh_pi(a1, reinterpret_cast<const __m64*>(&pp[1]->m_pBall1->m_vPos));
    a2 = _mm_loadh_pi(a2, reinterpret_cast<const __m64*>(&pp[2]->m_pBall1->m_vPos));
    a3 = _mm_loadh_pi(a3, reinterpret_cast<const __m64*>(&pp[3]->m_pBall1->m_vPos));
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    const __m128 x0 = a0, y0 = a1, x1 = a2, y1 = a3;
    __m128 c0 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[0]->m_pBall2->m_vPos));
    __m128 c1 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[1]->m_pBall2->m_vPos));
    __m128 c2 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[2]->m_pBall2->m_vPos));
    __m128 c3 = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&pp[3]->m_pBall2->m_vPos));
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const __m128 x2 = c0, y2 = c1;
    // (K, D, rest area, area) of each element.
    __m128 k = _mm_loadu_ps(&pp[0]->m_fK);
    __m128 d = _mm_loadu_ps(&pp[1]->m_fK);
    __m128 rest = _mm_loadu_ps(&pp[2]->m_fK);
    __m128 unused = _mm_loadu_ps(&pp[3]->m_fK);
    _MM_TRANSPOSE4_PS(k, d, rest, unused);

    const __m128 area =
        _mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(y2, y0), _mm_sub_ps(x1, x0)),
                                                 _mm_mul_ps(_mm_sub_ps(y1, y0), _mm_sub_ps(x2, x0))));
    _mm_store_ps(&batch.afArea[i], area);
    const __m128 s = _mm_mul_ps(_mm_sub_ps(area, rest), k);
    const __m128 fromX[3] = {x1, x2, x0};
    const __m128 fromY[3] = {y1, y2, y0};
    const __m128 toX[3] = {x2, x0, x1};
    const __m128 toY[3] = {y2, y0, y1};
    const __m128 signBit = _mm_set1_ps(-0.0f);
    __m128i edges = _mm_setzero_si128();
    for (int e = 0; e < 3; ++e)
    {
        const __m128 ex = _mm_sub_ps(toX[e], fromX[e]);
        const __m128 ey = _mm_sub_ps(toY[e], fromY[e]);
        const __m128 lengthSq = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
        const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSq));
        // Not "greater": a NaN length is pushed as it comes, as in the one-element path.
        const __m128 pushes = _mm_cmpnle_ps(lengthSq, _mm_set1_ps(kDegenerateEdgeLengthSq));
        // An edge that does not push leaves zeros, as the one-element path does.
        const __m128 px = _mm_and_ps(pushes, _mm_mul_ps(s, _mm_mul_ps(ey, r)));
        const __m128 py = _mm_and_ps(pushes, _mm_mul_ps(s, _mm_mul_ps(_mm_xor_ps(ex, signBit), r)));
        _mm_store_ps(&batch.afPush[e][2 * i], _mm_unpacklo_ps(px, py));
        _mm_store_ps(&batch.afPush[e][2 * i + 4], _mm_unpackhi_ps(px, py));
        edges = _mm_or_si128(edges, _mm_and_si128(_mm_castps_si128(pushes), _mm_set1_epi32(1 << e)));
    }
    // Four 32-bit masks become four bytes.
    const __m128i words = _mm_packs_epi32(edges, edges);
    const int nBytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(&batch.abEdges[i], &nBytes, 4);
}
#endif

} // namespace

namespace
{

// The springs from i on, after a wide kernel worked out those before.
template <typename TView>
void ComputeSpringsFrom(const TView& springs, int i, int nCount, TSpringForceBatch& batch)
{
#if defined(__SSE2__)
    for (; i + 4 <= nCount; i += 4)
        ComputeFourSprings(springs.From(i), &batch.afForce[2 * i]);
#endif
    for (; i < nCount; ++i)
        ComputeOneSpring(springs, i, batch.afForce[2 * i], batch.afForce[2 * i + 1]);
}

// The lists are in colour order, and within a colour no two springs share a ball, so consecutive
// springs almost never share one either: each force goes straight to its two balls. A force is added
// as one (x, y) pair: each lane sees the operations of the one-component code, and a spring whose two
// ends are one ball takes the pull and then the push, as one ball after the other would.
template <typename TView>
void AddSpringForcesOf(const TView& springs, int nCount, const TSpringForceBatch& batch)
{
    for (int i = 0; i < nCount; ++i)
    {
        float* pForce0 = &springs.Ball0(i)->m_vForce.x;
        float* pForce1 = &springs.Ball1(i)->m_vForce.x;
        const TForcePair f = TForcePair::Load(&batch.afForce[2 * i]);
        (TForcePair::Load(pForce0) - f).Store(pForce0);
        (TForcePair::Load(pForce1) + f).Store(pForce1);
    }
}

} // namespace

void ComputeSpringForces(CBallSpring* const* ppSprings, int nCount, TSpringForceBatch& batch)
{
    const auto pfnWide = CWideSolverBatches::Get().pfnSprings;
    ComputeSpringsFrom(TSpringRecordsView{ppSprings}, pfnWide ? pfnWide(ppSprings, nCount, batch) : 0, nCount,
                       batch);
}

void ComputeSpringForces(TSpringStreamView springs, int nCount, TSpringForceBatch& batch)
{
    const auto pfnWide = CWideSolverBatches::Get().pfnStreamedSprings;
    ComputeSpringsFrom(springs, pfnWide ? pfnWide(springs, nCount, batch) : 0, nCount, batch);
}

void AddSpringForces(CBallSpring* const* ppSprings, int nCount, const TSpringForceBatch& batch)
{
    AddSpringForcesOf(TSpringRecordsView{ppSprings}, nCount, batch);
}

void ComputeAreaForces(CBallAreaElement* const* ppElements, int nCount, TAreaForceBatch& batch)
{
    const auto pfnWide = CWideSolverBatches::Get().pfnAreas;
    int i = pfnWide ? pfnWide(ppElements, nCount, batch) : 0;
#if defined(__SSE2__)
    for (; i + 4 <= nCount; i += 4)
        ComputeFourElements(ppElements + i, batch, i);
#endif
    for (; i < nCount; ++i)
        ComputeOneElement(*ppElements[i], batch, i);
}

namespace
{

// The edge pushes of one element in the serial order, on forces held apart from the balls: the
// opposite vertex takes the push, the edge's ends each give half of it back.
struct TElementForces
{
    TForcePair f0;
    TForcePair f1;
    TForcePair f2;

    void Apply(const TAreaForceBatch& batch, int i, unsigned nEdges)
    {
        if (nEdges & 1u)
            PushOpposite(f0, f1, f2, TForcePair::Load(&batch.afPush[0][2 * i]));
        if (nEdges & 2u)
            PushOpposite(f1, f2, f0, TForcePair::Load(&batch.afPush[1][2 * i]));
        if (nEdges & 4u)
            PushOpposite(f2, f0, f1, TForcePair::Load(&batch.afPush[2][2 * i]));
    }

    static void PushOpposite(TForcePair& opposite, TForcePair& from, TForcePair& to, TForcePair push)
    {
        const TForcePair half = push.Half();
        opposite = opposite + push;
        from = from - half;
        to = to - half;
    }
};

} // namespace

void AddAreaForces(CBallAreaElement* const* ppElements, int nCount, const TAreaForceBatch& batch)
{
    for (int i = 0; i < nCount; ++i)
    {
        CBallAreaElement& element = *ppElements[i];
        element.m_fArea = batch.afArea[i];
        CBasicBall* pBall0 = element.m_pBall0;
        CBasicBall* pBall1 = element.m_pBall1;
        CBasicBall* pBall2 = element.m_pBall2;
        const unsigned nEdges = batch.abEdges[i];
        if (pBall0 != pBall1 && pBall1 != pBall2 && pBall0 != pBall2)
        {
            // Three balls: their forces stay in registers over the three edges.
            TElementForces forces{TForcePair::Load(&pBall0->m_vForce.x),
                                  TForcePair::Load(&pBall1->m_vForce.x),
                                  TForcePair::Load(&pBall2->m_vForce.x)};
            forces.Apply(batch, i, nEdges);
            forces.f0.Store(&pBall0->m_vForce.x);
            forces.f1.Store(&pBall1->m_vForce.x);
            forces.f2.Store(&pBall2->m_vForce.x);
            continue;
        }
        // A ball at two corners takes every push of both, one after the other, through its record.
        for (unsigned e = 0; e < 3; ++e)
        {
            if (!(nEdges & (1u << e)))
                continue;
            CBasicBall* apCorner[3] = {pBall0, pBall1, pBall2};
            const float* pPush = &batch.afPush[e][2 * i];
            D3DXVECTOR2& vOpposite = apCorner[e]->m_vForce;
            D3DXVECTOR2& vFrom = apCorner[(e + 1) % 3]->m_vForce;
            D3DXVECTOR2& vTo = apCorner[(e + 2) % 3]->m_vForce;
            vOpposite.x += pPush[0];
            vOpposite.y += pPush[1];
            vFrom.x -= 0.5f * pPush[0];
            vFrom.y -= 0.5f * pPush[1];
            vTo.x -= 0.5f * pPush[0];
            vTo.y -= 0.5f * pPush[1];
        }
    }
}

// The solvers meet a body's records for the first time in a step when they reach them, and each
// record's balls are found through the record: the records are asked for ahead (by address alone, so
// the hint never waits for memory), and arrive while earlier records are worked out.
void PrefetchSpringRecords(CBallSpring* const* ppSprings, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        __builtin_prefetch(ppSprings[i]);
}

void PrefetchElementRecords(CBallAreaElement* const* ppElements, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        __builtin_prefetch(ppElements[i]);
}

namespace
{

// Records [first, first + kSolverBatch) of a list of nCount, clipped to the list.
int BatchAt(int nFirst, int nCount)
{
    return nCount - nFirst < kSolverBatch ? nCount - nFirst : kSolverBatch;
}

} // namespace

void SolveSpringRecords(CBallSpring* const* ppSprings, int nCount)
{
    TSpringForceBatch batch;
    for (int i = 0; i < nCount; i += kSolverBatch)
    {
        const int n = BatchAt(i, nCount);
        // The next batch's balls arrive while this one is worked out.
        if (i + n < nCount)
            PrefetchSpringRecords(ppSprings + i + n, BatchAt(i + n, nCount));
        ComputeSpringForces(ppSprings + i, n, batch);
        AddSpringForces(ppSprings + i, n, batch);
    }
}

// The stream is read in order, which the processor sees coming: nothing is asked for ahead.
void SolveStreamedSprings(TSpringStreamView springs, int nCount)
{
    TSpringForceBatch batch;
    for (int i = 0; i < nCount; i += kSolverBatch)
    {
        const int n = BatchAt(i, nCount);
        ComputeSpringForces(springs.From(i), n, batch);
        AddSpringForcesOf(springs.From(i), n, batch);
    }
}

void SolveAreaRecords(CBallAreaElement* const* ppElements, int nCount)
{
    TAreaForceBatch batch;
    for (int i = 0; i < nCount; i += kSolverBatch)
    {
        const int n = BatchAt(i, nCount);
        if (i + n < nCount)
            PrefetchElementRecords(ppElements + i + n, BatchAt(i + n, nCount));
        ComputeAreaForces(ppElements + i, n, batch);
        AddAreaForces(ppElements + i, n, batch);
    }
}
