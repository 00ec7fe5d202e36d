// The builders of the cannons' bursts. Each fills the three splines for the cannon's side (0 or 1),
// mirrored, from the play area's edges (L, B, R, T, y up) and sets the parameters it changes.
#include "powder/Effects/ConfettiCannon.h"

#include "coreengine/math/Random.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
struct TEdges
{
    float L = 0.0f;
    float B = 0.0f;
    float R = 0.0f;
    float T = 0.0f;
};

// Without a scene every edge is zero, so the builders still fill their splines, only gathered
// round the origin.
TEdges SceneEdges()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return {};
    return {pScene->m_fLeft, pScene->m_fBottom, pScene->m_fRight, pScene->m_fTop};
}

// Cannons stand kOutside beyond an edge, and the sweeps along the top and bottom turn kInside
// short of the corners.
constexpr float kOutside = 100.0f;
constexpr float kInside = 300.0f;
constexpr float kStreamEnd = 1.5f;
constexpr float kFanEnd = 10.0f;
constexpr float kSwingStep = 0.05f;
constexpr float kSwingRate = 15.0f;
constexpr float kPhaseRange = 20.0f;
// The two speeds of the streams from below and of the side streams, as single-precision values.
constexpr float kStreamSpeedBelow = 1680.0001220703125f;
constexpr float kStreamSpeedAbove = 1400.0f;
constexpr float kSideSpeedRight = 3360.000244140625f;
constexpr float kSideSpeedLeft = 1819.9998779296875f;

D3DXVECTOR3 At(float x, float y)
{
    return D3DXVECTOR3(x, y, 0.0f);
}

// The stream's rate: off for 0.1 s, on from 0.12 s to 0.15 s before the end, off 0.02 s later.
void StreamIntensity(TFloatSpline& intensity)
{
    intensity.Clear();
    intensity.AddKey(0.0f, 0.0f);
    intensity.AddKey(0.1f, 0.0f);
    intensity.AddKey(0.12f, 1.0f);
    // The sum gives 1.47 s here and 1.49 s for the closing zero, so the rate is down just before
    // kStreamEnd at 1.5 s.
    intensity.AddKey(kStreamEnd - 0.15f + 0.12f, 1.0f);
    intensity.AddKey(kStreamEnd - 0.15f + 0.12f + 0.02f, 0.0f);
}

// The speed swinging between 70 % and 100 % along the axis, in phase by side.
float Swing(int nSide, float t, float p0, float p1)
{
    // The wave runs from -1 to 1 and is mapped to 0.7 to 1; a wave of 0 gives 0.85. One swing
    // lasts 2 pi / 15, about 0.42 s, so keys kSwingStep apart sample it some eight times. Each
    // side reads only its own phase.
    const float c = nSide == 1 ? std::cos(kSwingRate * t + p1) : std::sin(kSwingRate * t + p0);
    return 0.7f + 0.3f * (c + 1.0f) * 0.5f;
}

// The middle key is the exact midpoint at half time, so the cannon passes from a to b at an even
// pace.
void ThreeKeys(TVectorSpline& spline, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    spline.Clear();
    spline.AddKey(0.0f, a);
    spline.AddKey(0.75f, (a + b) * 0.5f);
    spline.AddKey(kStreamEnd, b);
}

// The aim goes from d1 to d2 and is back at d1 at kStreamEnd.
void FanKeys(TVectorSpline& spline, const D3DXVECTOR3& d1, const D3DXVECTOR3& d2)
{
    spline.Clear();
    spline.AddKey(0.0f, d1);
    spline.AddKey(0.75f, d2);
    spline.AddKey(kStreamEnd, d1);
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return fLength > 0.0f ? v / fLength : v;
}
} // namespace

// The speed and the peak rate are scaled in place here, not assigned, so they must hold their
// defaults on entry; a second build on top of the first would scale them again.
void CConfettiCannon::BuildBurst()
{
    const TEdges e = SceneEdges();
    m_IntensitySpline.Clear();
    m_IntensitySpline.AddKey(0.0f, 0.0f);
    float t = m_nSide == 1 ? 0.05f : 0.1f;
    // The pause of over 3 s carries t past 2.0 in the first pass, so there is one puff. On side 1
    // the keys are 0 at 0.05 s, 1 at 0.07 s, 1 at 0.12 s and 0 at 0.14 s; side 0 follows 0.05 s
    // later. The key after the loop holds the rate at zero beyond the end time.
    do
    {
        m_IntensitySpline.AddKey(t, 0.0f);
        t += 0.02f;
        m_IntensitySpline.AddKey(t, 1.0f);
        t += 0.05f;
        m_IntensitySpline.AddKey(t, 1.0f);
        t += 0.02f;
        m_IntensitySpline.AddKey(t, 0.0f);
        t += 3.3f + 0.2f * DCR_GetRandomUnit();
    } while (t < 2.0f);
    m_IntensitySpline.AddKey(t, 0.0f);
    const D3DXVECTOR3 from = m_nSide == 1 ? At(e.R + kOutside, e.T * 0.5f) : At(e.L - kOutside, e.T * 0.5f);
    m_PositionSpline.Clear();
    // The same point at each key keeps the cannon still for the whole burst.
    for (float fKey : {0.0f, 1.0f, 2.5f})
        m_PositionSpline.AddKey(fKey, from);
    m_DirectionSpline.Clear();
    m_DirectionSpline.AddNormalizedKey(0.0f, m_nSide == 1 ? D3DXVECTOR3(-1.0f, 0.2f, 0.0f)
                                                          : D3DXVECTOR3(1.0f, 0.2f, 0.15f));
    m_fAxisSpread = 1.0f;
    if (m_nSide == 1)
    {
        m_vBaseAxis = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    }
    else
    {
        m_vBaseAxis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_fSpeed *= 0.7f;
    }
    m_fStartAge = 0.25f;
    m_fVelSpread = 500.0f;
    m_fPeakRate *= 2.0f;
    m_fEndTime = 2.5f;
}

// Sweeps the cannon along the top or bottom edge while its speed swings. Every burst parameter is
// assigned, not scaled, so earlier values don't matter, and the fans and pulses can call this
// first and then change what differs.
void CConfettiCannon::BuildStream(int bFromAbove)
{
    const TEdges e = SceneEdges();
    StreamIntensity(m_IntensitySpline);
    m_fEndTime = kStreamEnd;
    const float y = bFromAbove ? e.T + kOutside : e.B - kOutside;
    // The sides travel in opposite directions and meet in the middle at 0.75 s. With L 0 and R
    // 1600, side 0 goes from 300 to 1300 and side 1 from 1300 to 300.
    const float x0 = m_nSide == 1 ? e.R - kInside : e.L + kInside;
    const float x1 = m_nSide == 1 ? e.L + kInside : e.R - kInside;
    ThreeKeys(m_PositionSpline, At(x0, y), At(x1, y));
    const float p0 = kPhaseRange * DCR_GetRandomUnit();
    const float p1 = kPhaseRange * DCR_GetRandomUnit();
    m_DirectionSpline.Clear();
    for (float t = 0.0f; t < kStreamEnd; t += kSwingStep)
    {
        const float d = Swing(m_nSide, t, p0, p1);
        // The key is deliberately not of unit length: 0.7 to 1 of the speed is carried in it, and
        // a normalized key would lose the swing. At a speed of 1400 that means 980 to 1400.
        m_DirectionSpline.AddKey(t, D3DXVECTOR3(0.0f, bFromAbove ? -d : d, 0.0f));
    }
    m_fPosSpread = 2.0f;
    m_fVelSpread = 200.0f;
    m_fSpeed = bFromAbove ? kStreamSpeedAbove : kStreamSpeedBelow;
    m_fStartAge = 0.25f;
    m_fPeakRate = 4800.0f;
    m_vBaseAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_fAxisSpread = 0.2f;
    m_fSpeedSpread = 0.0f;
}

void CConfettiCannon::BuildFan(int bFromAbove)
{
    const TEdges e = SceneEdges();
    // This must come first, as it overwrites the splines and parameters set below. Its intensity
    // is kept. It is built from below for both fans, so the speed scaled later is
    // kStreamSpeedBelow: about 2100 from above and 2520 from below.
    BuildStream(0);
    const float y = bFromAbove ? e.T + kOutside : e.B - kOutside;
    m_PositionSpline.Clear();
    // The two offsets cancel out, which leaves the middle between L and R for both sides.
    m_PositionSpline.AddKey(0.0f, At((e.L - kOutside + e.R + kOutside) * 0.5f, y));
    const float fUp = bFromAbove ? -1.0f : 1.0f;
    D3DXVECTOR3 d1 = Unit(D3DXVECTOR3(-1.0f, fUp, 0.0f));
    D3DXVECTOR3 d2 = Unit(D3DXVECTOR3(1.0f, fUp, 0.0f));
    // Swapping the ends makes the two cannons, which share one spot, sweep against each other.
    if (m_nSide == 1)
        std::swap(d1, d2);
    FanKeys(m_DirectionSpline, d1, d2);
    m_fSpeed *= bFromAbove ? 1.25f : 1.5f;
    m_fAxisSpread = 0.75f;
    m_fEndTime = kFanEnd;
}

// Keeps the stream's sweep and swing but chops its rate into short pulses. BuildStream has to run
// first: the loop takes its bound from the end time set there, and the peak rate is scaled from
// 4800 to 48000.
void CConfettiCannon::BuildPulses(int bFromAbove)
{
    BuildStream(bFromAbove);
    m_IntensitySpline.Clear();
    float b = 0.0f;
    while (b < m_fEndTime)
    {
        // A pulse lasts 0.015 s with its ramps, followed by a pause of 0.05 to 0.15 s, so 1.5 s
        // holds roughly 10 to 24 of them. The zero key after each pause keeps the rate down until
        // the next pulse starts.
        m_IntensitySpline.AddKey(b, 0.0f);
        const float t1 = b + 0.0025f;
        m_IntensitySpline.AddKey(t1, 1.0f);
        const float t2 = t1 + 0.01f;
        m_IntensitySpline.AddKey(t2, 1.0f);
        const float t3 = t2 + 0.0025f;
        m_IntensitySpline.AddKey(t3, 0.0f);
        b = t3 + (0.05f + 0.1f * DCR_GetRandomUnit());
        m_IntensitySpline.AddKey(b, 0.0f);
    }
    m_fPeakRate *= 10.0f;
    m_fAxisSpread = 0.9f;
    m_fVelSpread = 500.0f;
    m_fSpeedSpread = 0.0f;
    m_fPosSpread = 0.0f;
}

void CConfettiCannon::BuildSideStream()
{
    const TEdges e = SceneEdges();
    StreamIntensity(m_IntensitySpline);
    m_fEndTime = kStreamEnd;
    // Side 1 moves down its edge while side 0 moves up, both stopping kOutside short of the
    // corners.
    if (m_nSide == 1)
        ThreeKeys(m_PositionSpline, At(e.R + kOutside, e.T - kOutside), At(e.R + kOutside, e.B + kOutside));
    else
        ThreeKeys(m_PositionSpline, At(e.L - kOutside, e.B + kOutside), At(e.L - kOutside, e.T - kOutside));
    const float p0 = kPhaseRange * DCR_GetRandomUnit();
    const float p1 = kPhaseRange * DCR_GetRandomUnit();
    m_DirectionSpline.Clear();
    for (float t = 0.0f; t < kStreamEnd; t += kSwingStep)
    {
        const float d = Swing(m_nSide, t, p0, p1);
        // Only the part towards the middle swings; the upward 0.3 is constant, so the aim tilts
        // slightly as the speed changes.
        m_DirectionSpline.AddKey(t, D3DXVECTOR3(m_nSide == 1 ? -d : d, 0.3f, 0.0f));
    }
    m_fPosSpread = 2.0f;
    m_fVelSpread = 200.0f;
    m_fStartAge = 0.25f;
    m_fPeakRate = 4800.0f;
    m_vBaseAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_fAxisSpread = 0.2f;
    m_fSpeedSpread = 0.0f;
    m_fSpeed = m_nSide == 1 ? kSideSpeedRight : kSideSpeedLeft;
}

// Takes the rate and speed of the side stream, then fixes the cannon at the middle height of its
// edge and swings the aim instead.
void CConfettiCannon::BuildSideFan()
{
    const TEdges e = SceneEdges();
    BuildSideStream();
    const float x = m_nSide == 1 ? e.R + kOutside : e.L - kOutside;
    m_PositionSpline.Clear();
    m_PositionSpline.AddKey(0.0f, At(x, (e.B + kOutside + e.T - kOutside) * 0.5f));
    const float fSign = m_nSide == 1 ? -1.0f : 1.0f;
    // The fan reaches from 45 degrees up to about 27 degrees down. Side 0 starts at the top and,
    // through the swap, side 1 at the bottom.
    D3DXVECTOR3 d1 = Unit(D3DXVECTOR3(fSign, 1.0f, 0.0f));
    D3DXVECTOR3 d2 = Unit(D3DXVECTOR3(fSign, -0.5f, 0.0f));
    if (m_nSide == 1)
        std::swap(d1, d2);
    FanKeys(m_DirectionSpline, d1, d2);
    m_fAxisSpread = 0.75f;
    m_fEndTime = kFanEnd;
}

// Assigns each parameter it needs, so it can follow any other pattern without defaults being
// restored.
void CConfettiCannon::BuildRain()
{
    constexpr float kRainTime = 60.0f;
    const TEdges e = SceneEdges();
    m_fEndTime = kRainTime;
    m_IntensitySpline.Clear();
    m_IntensitySpline.AddKey(0.0f, 1.0f);
    m_IntensitySpline.AddKey(kRainTime, 1.0f);
    const float y = e.T + kOutside;
    const float fFrom = m_nSide == 1 ? e.R - kInside : e.L + kInside;
    const float fTo = m_nSide == 1 ? e.L + kInside : e.R - kInside;
    m_PositionSpline.Clear();
    float t = 0.0f;
    // The cannon crosses in 0.2 s and returns in the next 0.1 s, about 200 times a minute, which
    // spreads the pieces over the whole width. The sides run in opposite directions.
    do
    {
        m_PositionSpline.AddKey(t, At(fFrom, y));
        t += 0.1f;
        m_PositionSpline.AddKey(t, At((fFrom + fTo) * 0.5f, y));
        t += 0.1f;
        m_PositionSpline.AddKey(t, At(fTo, y));
        t += 0.1f;
    } while (t < kRainTime);
    m_DirectionSpline.Clear();
    m_DirectionSpline.AddNormalizedKey(0.0f, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    m_DirectionSpline.AddNormalizedKey(kRainTime, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    m_fStartAge = 0.25f;
    m_fPeakRate = 240.0f;
    m_fSpeedSpread = 0.0f;
    // With no speed the upward direction gives the pieces no launch velocity.
    m_fSpeed = 0.0f;
    m_vBaseAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_fAxisSpread = 1.0f;
    m_fVelSpread = 200.0f;
    m_fPosSpread = 200.0f;
}
