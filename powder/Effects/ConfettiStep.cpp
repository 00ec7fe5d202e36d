// The confetti simulation of one run: the per-piece formulas in plain floats and on 4-wide SIMD.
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
struct TLanes
{
    __m128 x, y, z, w;
};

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

// Of the last row only life and age change: they travel as one 8-byte pair per piece, and the owner
// and colour beside them are neither read nor written.
struct TLifeAge
{
    __m128 life, age;
};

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

// 1 / sqrt(x) from the approximate reciprocal square root and one Newton step; 0 where x is not
// above 0 (a direction of nothing is nothing).
__m128 InvSqrt(__m128 x)
{
    const __m128 r = _mm_rsqrt_ps(x);
    const __m128 refined = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r),
                                      _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_mul_ps(x, r), r)));
    return _mm_and_ps(refined, _mm_cmpgt_ps(x, _mm_setzero_ps()));
}

__m128 Dot(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}

__m128 Abs(__m128 x)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
}

// A wind's values spread over the four lanes.
struct TWindLanes
{
    __m128 px, py, pz;
    __m128 ux, uy, uz;
    __m128 dx, dy, dz;
    __m128 radius, invRadius;
};

// The run's values spread over the four lanes once per run, not once per four pieces (the records'
// stores could alias the run, so the compiler would read and spread them again each time).
struct TRunLanes
{
    __m128 dt, K;
    __m128 Nx, Ny, Nz;
    int nWinds = 0;
    TWindLanes winds[TConfettiRun::kMaxWinds];
};

TRunLanes SpreadRun(const TConfettiRun& run)
{
    TRunLanes lanes;
    lanes.dt = _mm_set1_ps(run.dt);
    lanes.K = _mm_set1_ps(run.K);
    lanes.Nx = _mm_set1_ps(run.N.x);
    lanes.Ny = _mm_set1_ps(run.N.y);
    lanes.Nz = _mm_set1_ps(run.N.z);
    lanes.nWinds = run.nWinds;
    for (int k = 0; k < run.nWinds; ++k)
    {
        const TConfettiRunWind& w = run.winds[k];
        lanes.winds[k] = {_mm_set1_ps(w.vPos.x),     _mm_set1_ps(w.vPos.y),     _mm_set1_ps(w.vPos.z),
                          _mm_set1_ps(w.vUnitDir.x), _mm_set1_ps(w.vUnitDir.y), _mm_set1_ps(w.vUnitDir.z),
                          _mm_set1_ps(w.vDir.x),     _mm_set1_ps(w.vDir.y),     _mm_set1_ps(w.vDir.z),
                          _mm_set1_ps(w.fRadius),    _mm_set1_ps(w.fInvRadius)};
    }
    return lanes;
}

// The pieces' steps side by side; a bit per piece whose life was below 0.
int StepFour(TParticle* const apPieces[4], int nStore, const TRunLanes& run)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 dt = run.dt;
    TLanes p = LoadRows(apPieces, 0);
    TLanes v = LoadRows(apPieces, 1);
    TLanes s = LoadRows(apPieces, 2);
    TLifeAge l = LoadLifeAge(apPieces);
    const __m128 size = p.w;

    const __m128 fSpeedSq = Dot(v.x, v.y, v.z, v.x, v.y, v.z);
    const __m128 fInvSpeed = InvSqrt(fSpeedSq);
    const __m128 fSpeed = _mm_mul_ps(fSpeedSq, fInvSpeed);
    const __m128 c = _mm_mul_ps(Dot(v.x, v.y, v.z, s.x, s.y, s.z), fInvSpeed);
    const __m128 a = _mm_min_ps(l.age, run.K);
    const __m128 f = _mm_min_ps(_mm_mul_ps(_mm_set1_ps(kFlutterRamp), a), one);
    const __m128 f2 = _mm_mul_ps(f, f);
    const __m128 F = _mm_mul_ps(f2, f2);
    const __m128 QF =
        _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kDragGain), _mm_add_ps(Abs(c), _mm_set1_ps(kDragOffset))), F);
    const __m128 fLift = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kLiftGain), fSpeed), F),
                                    _mm_mul_ps(_mm_sub_ps(one, c), size));
    __m128 Ax = _mm_sub_ps(_mm_mul_ps(fLift, s.x), _mm_mul_ps(QF, v.x));
    __m128 Ay = _mm_add_ps(_mm_set1_ps(kGravity), _mm_sub_ps(_mm_mul_ps(fLift, s.y), _mm_mul_ps(QF, v.y)));
    __m128 Az = _mm_sub_ps(_mm_mul_ps(fLift, s.z), _mm_mul_ps(QF, v.z));
    for (int k = 0; k < run.nWinds; ++k)
    {
        const TWindLanes& w = run.winds[k];
        const __m128 dx = _mm_sub_ps(p.x, w.px);
        const __m128 dy = _mm_sub_ps(p.y, w.py);
        const __m128 dz = _mm_sub_ps(p.z, w.pz);
        const __m128 fDistSq = Dot(dx, dy, dz, dx, dy, dz);
        const __m128 fInvDist = InvSqrt(fDistSq);
        const __m128 d = _mm_mul_ps(fDistSq, fInvDist);
        const __m128 cw = _mm_mul_ps(Dot(dx, dy, dz, w.ux, w.uy, w.uz), fInvDist);
        const __m128 fReach = _mm_max_ps(zero, _mm_sub_ps(w.radius, d));
        const __m128 fPush =
            _mm_mul_ps(_mm_mul_ps(fReach, w.invRadius), _mm_max_ps(zero, _mm_sub_ps(zero, cw)));
        Ax = _mm_add_ps(Ax, _mm_mul_ps(w.dx, fPush));
        Ay = _mm_add_ps(Ay, _mm_mul_ps(w.dy, fPush));
        Az = _mm_add_ps(Az, _mm_mul_ps(w.dz, fPush));
    }

    const __m128 fTurn = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kTumbleRate), size), dt);
    const __m128 tx =
        _mm_add_ps(s.x, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(s.y, run.Nz), _mm_mul_ps(s.z, run.Ny)), fTurn));
    const __m128 ty =
        _mm_add_ps(s.y, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(s.z, run.Nx), _mm_mul_ps(s.x, run.Nz)), fTurn));
    const __m128 tz =
        _mm_add_ps(s.z, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(s.x, run.Ny), _mm_mul_ps(s.y, run.Nx)), fTurn));
    const __m128 fInvTurn = InvSqrt(Dot(tx, ty, tz, tx, ty, tz));
    s.x = _mm_mul_ps(tx, fInvTurn);
    s.y = _mm_mul_ps(ty, fInvTurn);
    s.z = _mm_mul_ps(tz, fInvTurn);

    v.x = _mm_add_ps(v.x, _mm_mul_ps(Ax, dt));
    v.y = _mm_add_ps(v.y, _mm_mul_ps(Ay, dt));
    v.z = _mm_add_ps(v.z, _mm_mul_ps(Az, dt));
    p.x = _mm_add_ps(p.x, _mm_mul_ps(v.x, dt));
    p.y = _mm_add_ps(p.y, _mm_mul_ps(v.y, dt));
    p.z = _mm_add_ps(p.z, _mm_mul_ps(v.z, dt));
    const int nDead = _mm_movemask_ps(_mm_cmplt_ps(l.life, zero));
    l.life = _mm_sub_ps(l.life, dt);
    l.age = _mm_add_ps(a, dt);

    StoreRows(p, apPieces, 0, nStore);
    StoreRows(v, apPieces, 1, nStore);
    StoreRows(s, apPieces, 2, nStore);
    StoreLifeAge(l, apPieces, nStore);
    return nDead;
}
} // namespace

std::uint32_t RunConfettiSimd(TParticle* pRecords, std::uint32_t nFirst, std::uint32_t nEnd,
                              const TConfettiRun& run)
{
    if (!(run.dt >= kHalted) || !pRecords)
        return nEnd;
    const TRunLanes lanes = SpreadRun(run);
    std::uint32_t i = nFirst;
    // Four at a time while even four removals cannot reach back into the four: their results are
    // those of one piece after the other.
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
