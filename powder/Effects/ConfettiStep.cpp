// The confetti simulation of one run: the per-piece formulas in plain floats and on SIMD lanes (four or eight
// pieces at a time).
//
// Per piece, with p its position, v its velocity, s its unit normal (the spin axis):
//   c = (v / |v|) . s; a = min(age, K); F = min(1.5 a, 1)^4; Q = 2.5 (|c| + 0.5)
//   A = (0, -350, 0) - Q F v + 1.5 |v| F (1 - c) size s  + the winds' pushes
//   s' = normalise(s + (s x N) 5.25 size dt); v' = v + A dt; p' = p + v' dt
//   life' = life - dt; age' = a + dt
// A wind of position P, vector D, unit direction U and radius R pushes a piece at distance d behind
// its source by D (max(0, R - d) / R) max(0, -((p - P) / d) . U).
#include "powder/Effects/ConfettiStep.h"

#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include "powder/Physics/Avx2Lanes.h"

#include <xmmintrin.h>
#endif

namespace
{
constexpr float kGravity = -350.0f;
constexpr float kDragGain = 2.5f;
constexpr float kDragOffset = 0.5f;
constexpr float kLiftGain = 1.5f;
constexpr float kTumbleRate = 5.25f;
constexpr float kFlutterRamp = 1.5f;
constexpr float kSceneStepsPerRun = 1.5f;
constexpr float kBlurCap = 0.45f;
constexpr float kHalted = 1e-6f;

float Flutter(float a)
{
    const float f = std::min(kFlutterRamp * a, 1.0f);
    const float f2 = f * f;
    return f2 * f2;
}

// Removal inside the run: the last piece before the end takes the hole.
void RemovePiece(TParticle* pRecords, std::uint32_t i, std::uint32_t& nEnd)
{
    --nEnd;
    if (i != nEnd)
        std::swap(pRecords[i], pRecords[nEnd]);
}
} // namespace

TConfettiRun MakeConfettiRun(const TConfettiJobInput& input, const CConfettiWind* pWinds, int nWinds)
{
    TConfettiRun run;
    run.dt = input.fStepTime * kSceneStepsPerRun;
    run.K = 1.0f - kBlurCap * input.fBlurAmount;
    run.N = input.vTumbleAxis;
    run.nWinds = pWinds ? std::clamp(nWinds, 0, TConfettiRun::kMaxWinds) : 0;
    for (int k = 0; k < run.nWinds; ++k)
    {
        const CConfettiWind& wind = pWinds[k];
        TConfettiRunWind& w = run.winds[k];
        w.vPos = wind.m_vPos;
        w.vDir = wind.m_vDir;
        w.vUnitDir = wind.m_vUnitDir;
        w.fRadius = wind.m_fRadius;
        w.fInvRadius = wind.m_fRadius > 0.0f ? 1.0f / wind.m_fRadius : 0.0f;
    }
    return run;
}

bool StepConfettiPiece(TParticle& p, const TConfettiRun& run)
{
    const float dt = run.dt;
    const D3DXVECTOR3 v = p.m_vVel;
    const D3DXVECTOR3 s = p.m_vAxis;
    const float fSpeedSq = v.x * v.x + v.y * v.y + v.z * v.z;
    const float fSpeed = std::sqrt(fSpeedSq);
    const float fInvSpeed = fSpeedSq > 0.0f ? 1.0f / fSpeed : 0.0f;
    const float c = (v.x * s.x + v.y * s.y + v.z * s.z) * fInvSpeed;
    const float a = std::min(p.m_fAge, run.K);
    const float F = Flutter(a);
    const float Q = kDragGain * (std::fabs(c) + kDragOffset);
    const float fLift = kLiftGain * fSpeed * F * (1.0f - c) * p.m_fSize;
    float Ax = -Q * F * v.x + fLift * s.x;
    float Ay = kGravity - Q * F * v.y + fLift * s.y;
    float Az = -Q * F * v.z + fLift * s.z;
    for (int k = 0; k < run.nWinds; ++k)
    {
        const TConfettiRunWind& w = run.winds[k];
        const float dx = p.m_vPos.x - w.vPos.x;
        const float dy = p.m_vPos.y - w.vPos.y;
        const float dz = p.m_vPos.z - w.vPos.z;
        const float fDistSq = dx * dx + dy * dy + dz * dz;
        const float d = std::sqrt(fDistSq);
        const float fInvDist = fDistSq > 0.0f ? 1.0f / d : 0.0f;
        const float cw = (dx * w.vUnitDir.x + dy * w.vUnitDir.y + dz * w.vUnitDir.z) * fInvDist;
        const float fPush = std::max(0.0f, w.fRadius - d) * w.fInvRadius * std::max(0.0f, -cw);
        Ax += w.vDir.x * fPush;
        Ay += w.vDir.y * fPush;
        Az += w.vDir.z * fPush;
    }
    const float fTurn = kTumbleRate * p.m_fSize * dt;
    const D3DXVECTOR3& N = run.N;
    const float tx = s.x + (s.y * N.z - s.z * N.y) * fTurn;
    const float ty = s.y + (s.z * N.x - s.x * N.z) * fTurn;
    const float tz = s.z + (s.x * N.y - s.y * N.x) * fTurn;
    const float fTurnSq = tx * tx + ty * ty + tz * tz;
    const float fInvTurn = fTurnSq > 0.0f ? 1.0f / std::sqrt(fTurnSq) : 0.0f;
    p.m_vAxis = D3DXVECTOR3(tx * fInvTurn, ty * fInvTurn, tz * fInvTurn);
    p.m_vVel = D3DXVECTOR3(v.x + Ax * dt, v.y + Ay * dt, v.z + Az * dt);
    p.m_vPos =
        D3DXVECTOR3(p.m_vPos.x + p.m_vVel.x * dt, p.m_vPos.y + p.m_vVel.y * dt, p.m_vPos.z + p.m_vVel.z * dt);
    const bool bDead = p.m_fLife < 0.0f;
    p.m_fLife -= dt;
    p.m_fAge = a + dt;
    return bDead;
}

std::uint32_t RunConfettiScalar(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                                const TConfettiRun& run)
{
    if (!(run.dt >= kHalted) || !pRecords)
        return nEnd;
    for (std::uint32_t i = nFirst; i < nEnd; ++i)
    {
        if (StepConfettiPiece(pRecords[i], run))
            RemovePiece(pRecords, i, nEnd);
    }
    return nEnd;
}

#if defined(__SSE2__)
namespace
{
namespace lanes4
{
using V = __m128;
#define RE_LANES_TARGET
inline V Set1(float x)
{
    return _mm_set1_ps(x);
}
inline V Zero()
{
    return _mm_setzero_ps();
}
inline V Add(V a, V b)
{
    return _mm_add_ps(a, b);
}
inline V Sub(V a, V b)
{
    return _mm_sub_ps(a, b);
}
inline V Mul(V a, V b)
{
    return _mm_mul_ps(a, b);
}
inline V Min(V a, V b)
{
    return _mm_min_ps(a, b);
}
inline V Max(V a, V b)
{
    return _mm_max_ps(a, b);
}
inline V And(V a, V b)
{
    return _mm_and_ps(a, b);
}
inline V AndNot(V a, V b)
{
    return _mm_andnot_ps(a, b);
}
inline V CmpGt(V a, V b)
{
    return _mm_cmpgt_ps(a, b);
}
inline V CmpLt(V a, V b)
{
    return _mm_cmplt_ps(a, b);
}
inline V Rsqrt(V x)
{
    return _mm_rsqrt_ps(x);
}
#include "powder/Effects/ConfettiLanes.inc"
#undef RE_LANES_TARGET

// Four records' rows r as lanes: x, y, z and the row's fourth value.
TLanes LoadRows(TParticle* const apPieces[4], std::size_t nRow)
{
    auto row = [nRow](TParticle* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p) + 4 * nRow); };
    TLanes l{row(apPieces[0]), row(apPieces[1]), row(apPieces[2]), row(apPieces[3])};
    _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
    return l;
}

// Back into rows; the fourth values only pass through shuffles, so their bits stay as they were.
void StoreRows(TLanes l, TParticle* const apPieces[4], std::size_t nRow, int nStore)
{
    _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
    const __m128 rows[4] = {l.x, l.y, l.z, l.w};
    for (int k = 0; k < nStore; ++k)
        _mm_storeu_ps(reinterpret_cast<float*>(apPieces[k]) + 4 * nRow, rows[k]);
}

// Life and age travel as one 8-byte pair per piece.
__m64* LifeAgeOf(TParticle* p)
{
    return reinterpret_cast<__m64*>(&p->m_fLife);
}

TLifeAge LoadLifeAge(TParticle* const apPieces[4])
{
    const __m128 first =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), LifeAgeOf(apPieces[0])), LifeAgeOf(apPieces[1]));
    const __m128 second =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), LifeAgeOf(apPieces[2])), LifeAgeOf(apPieces[3]));
    return {_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))};
}

void StoreLifeAge(const TLifeAge& l, TParticle* const apPieces[4], int nStore)
{
    const __m128 first = _mm_unpacklo_ps(l.life, l.age);
    const __m128 second = _mm_unpackhi_ps(l.life, l.age);
    _mm_storel_pi(LifeAgeOf(apPieces[0]), first);
    if (nStore < 4)
        return;
    _mm_storeh_pi(LifeAgeOf(apPieces[1]), first);
    _mm_storel_pi(LifeAgeOf(apPieces[2]), second);
    _mm_storeh_pi(LifeAgeOf(apPieces[3]), second);
}

// The pieces' steps side by side; a bit per piece whose life was below 0.
int StepFour(TParticle* const apPieces[4], int nStore, const TRunLanes& run)
{
    TLanes p = LoadRows(apPieces, 0);
    TLanes v = LoadRows(apPieces, 1);
    TLanes s = LoadRows(apPieces, 2);
    TLifeAge l = LoadLifeAge(apPieces);
    const int nDead = _mm_movemask_ps(StepLanes(p, v, s, l, run));
    StoreRows(p, apPieces, 0, nStore);
    StoreRows(v, apPieces, 1, nStore);
    StoreRows(s, apPieces, 2, nStore);
    StoreLifeAge(l, apPieces, nStore);
    return nDead;
}

// The run from i while even four removals cannot reach back into the four stepped together: their
// results are those of one piece after the other. The end of what it stepped.
std::uint32_t RunFourAtATime(TParticle* pRecords, std::uint32_t i, std::uint32_t& nEnd,
                             const TConfettiRun& run)
{
    const TRunLanes lanes = SpreadRun(run);
    while (i + 8 <= nEnd)
    {
        TParticle* const apPieces[4] = {&pRecords[i], &pRecords[i + 1], &pRecords[i + 2], &pRecords[i + 3]};
        const int nDead = StepFour(apPieces, 4, lanes);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            if (nDead & (1 << k))
                RemovePiece(pRecords, i + k, nEnd);
        }
        i += 4;
    }
    for (; i < nEnd; ++i)
    {
        TParticle* const apPiece[4] = {&pRecords[i], &pRecords[i], &pRecords[i], &pRecords[i]};
        if (StepFour(apPiece, 1, lanes) & 1)
            RemovePiece(pRecords, i, nEnd);
    }
    return i;
}
} // namespace lanes4

#if defined(RE_HAVE_AVX2_LANES)
namespace lanes8
{
using V = __m256;
#define RE_LANES_TARGET RE_TARGET_AVX2
RE_TARGET_AVX2 inline V Set1(float x)
{
    return _mm256_set1_ps(x);
}
RE_TARGET_AVX2 inline V Zero()
{
    return _mm256_setzero_ps();
}
RE_TARGET_AVX2 inline V Add(V a, V b)
{
    return _mm256_add_ps(a, b);
}
RE_TARGET_AVX2 inline V Sub(V a, V b)
{
    return _mm256_sub_ps(a, b);
}
RE_TARGET_AVX2 inline V Mul(V a, V b)
{
    return _mm256_mul_ps(a, b);
}
RE_TARGET_AVX2 inline V Min(V a, V b)
{
    return _mm256_min_ps(a, b);
}
RE_TARGET_AVX2 inline V Max(V a, V b)
{
    return _mm256_max_ps(a, b);
}
RE_TARGET_AVX2 inline V And(V a, V b)
{
    return _mm256_and_ps(a, b);
}
RE_TARGET_AVX2 inline V AndNot(V a, V b)
{
    return _mm256_andnot_ps(a, b);
}
// The ordered, signalling comparisons, as the four-wide ones are.
RE_TARGET_AVX2 inline V CmpGt(V a, V b)
{
    return _mm256_cmp_ps(a, b, _CMP_GT_OS);
}
RE_TARGET_AVX2 inline V CmpLt(V a, V b)
{
    return _mm256_cmp_ps(a, b, _CMP_LT_OS);
}
RE_TARGET_AVX2 inline V Rsqrt(V x)
{
    return _mm256_rsqrt_ps(x);
}
#include "powder/Effects/ConfettiLanes.inc"
#undef RE_LANES_TARGET

// Row r of pieces k (low half) and k + 4 (high half).
RE_TARGET_AVX2 __m256 LoadRowPair(const TParticle* pPieces, int k, std::size_t nRow)
{
    return LoadPairOfRows(reinterpret_cast<const float*>(pPieces + k) + 4 * nRow,
                          reinterpret_cast<const float*>(pPieces + k + 4) + 4 * nRow);
}

// Row r of pieces 0 .. 7 from pPieces as lanes: pieces 0 to 3 in the low half, 4 to 7 in the high.
RE_TARGET_AVX2 TLanes LoadRows(const TParticle* pPieces, std::size_t nRow)
{
    TLanes l{LoadRowPair(pPieces, 0, nRow), LoadRowPair(pPieces, 1, nRow), LoadRowPair(pPieces, 2, nRow),
             LoadRowPair(pPieces, 3, nRow)};
    TransposeHalves(l.x, l.y, l.z, l.w);
    return l;
}

// Back into rows (a four-by-four transpose is its own inverse).
RE_TARGET_AVX2 void StoreRows(TLanes l, TParticle* pPieces, std::size_t nRow)
{
    TransposeHalves(l.x, l.y, l.z, l.w);
    const __m256 rows[4] = {l.x, l.y, l.z, l.w};
    for (int k = 0; k < 4; ++k)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(pPieces + k) + 4 * nRow, _mm256_castps256_ps128(rows[k]));
        _mm_storeu_ps(reinterpret_cast<float*>(pPieces + k + 4) + 4 * nRow,
                      _mm256_extractf128_ps(rows[k], 1));
    }
}

RE_TARGET_AVX2 __m128 LoadLifeAgePairs(TParticle* pPieces, int k)
{
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), lanes4::LifeAgeOf(pPieces + k)),
                        lanes4::LifeAgeOf(pPieces + k + 1));
}

RE_TARGET_AVX2 TLifeAge LoadLifeAge(TParticle* pPieces)
{
    const __m256 first = _mm256_insertf128_ps(_mm256_castps128_ps256(LoadLifeAgePairs(pPieces, 0)),
                                              LoadLifeAgePairs(pPieces, 4), 1);
    const __m256 second = _mm256_insertf128_ps(_mm256_castps128_ps256(LoadLifeAgePairs(pPieces, 2)),
                                               LoadLifeAgePairs(pPieces, 6), 1);
    return {_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))};
}

RE_TARGET_AVX2 void StoreLifeAgePairs(TParticle* pPieces, int k, __m128 pairs)
{
    _mm_storel_pi(lanes4::LifeAgeOf(pPieces + k), pairs);
    _mm_storeh_pi(lanes4::LifeAgeOf(pPieces + k + 1), pairs);
}

RE_TARGET_AVX2 void StoreLifeAge(const TLifeAge& l, TParticle* pPieces)
{
    const __m256 first = _mm256_unpacklo_ps(l.life, l.age);
    const __m256 second = _mm256_unpackhi_ps(l.life, l.age);
    StoreLifeAgePairs(pPieces, 0, _mm256_castps256_ps128(first));
    StoreLifeAgePairs(pPieces, 4, _mm256_extractf128_ps(first, 1));
    StoreLifeAgePairs(pPieces, 2, _mm256_castps256_ps128(second));
    StoreLifeAgePairs(pPieces, 6, _mm256_extractf128_ps(second, 1));
}

// Eight pieces from pPieces stepped side by side; a bit per piece whose life was below 0.
RE_TARGET_AVX2 int StepEight(TParticle* pPieces, const TRunLanes& run)
{
    TLanes p = LoadRows(pPieces, 0);
    TLanes v = LoadRows(pPieces, 1);
    TLanes s = LoadRows(pPieces, 2);
    TLifeAge l = LoadLifeAge(pPieces);
    const int nDead = _mm256_movemask_ps(StepLanes(p, v, s, l, run));
    StoreRows(p, pPieces, 0);
    StoreRows(v, pPieces, 1);
    StoreRows(s, pPieces, 2);
    StoreLifeAge(l, pPieces);
    return nDead;
}

// As lanes4::RunFourAtATime, eight at a time, while even eight removals cannot reach back.
RE_TARGET_AVX2 std::uint32_t RunEightAtATime(TParticle* pRecords, std::uint32_t i, std::uint32_t& nEnd,
                                             const TConfettiRun& run)
{
    const TRunLanes lanes = SpreadRun(run);
    while (i + 16 <= nEnd)
    {
        const int nDead = StepEight(pRecords + i, lanes);
        for (std::uint32_t k = 0; k < 8; ++k)
        {
            if (nDead & (1 << k))
                RemovePiece(pRecords, i + k, nEnd);
        }
        i += 8;
    }
    return i;
}
} // namespace lanes8
#endif
} // namespace

std::uint32_t RunConfettiSimd(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                              const TConfettiRun& run)
{
    if (!(run.dt >= kHalted) || !pRecords)
        return nEnd;
    std::uint32_t i = nFirst;
#if defined(RE_HAVE_AVX2_LANES)
    // Eight pieces take the same instructions as four, so the wider steps give the same bits.
    if (ProcessorHasAvx2())
        i = lanes8::RunEightAtATime(pRecords, i, nEnd, run);
#endif
    lanes4::RunFourAtATime(pRecords, i, nEnd, run);
    return nEnd;
}
#else
std::uint32_t RunConfettiSimd(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                              const TConfettiRun& run)
{
    return RunConfettiScalar(pRecords, nFirst, nEnd, run);
}
#endif

void CConfettiParticleType::Update()
{
    if (!m_bWindowOpen || m_nWindowEnd <= m_nFirst || !m_pSystem)
        return;
    CParticleSystem& system = *m_pSystem;
    const TConfettiRun run =
        MakeConfettiRun(system.m_JobInput, system.m_JobWinds.GetData(), system.m_JobWinds.GetSize());
    if (TParticle* pRecords = system.GetContiguousRecords())
    {
        m_nWindowEnd = RunConfettiSimd(pRecords, m_nFirst, m_nWindowEnd, run);
        return;
    }
    // Records kept elsewhere (tests): one at a time, removed through the window.
    if (!(run.dt >= kHalted))
        return;
    for (std::uint32_t i = m_nFirst; i < m_nWindowEnd; ++i)
    {
        if (StepConfettiPiece(*system.GetRecord(static_cast<int>(i)), run))
            system.RemoveInConfettiWindow(m_nIndex, static_cast<int>(i));
    }
}
