#include "powder/Physics/BallLineCollision.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/NumberMinMax.h"
#include "powder/Physics/PhysicsConstants.h"

#include <cmath>

namespace
{

// The contact's steps are inlined into each build of it (CollideTouchable), so that the AVX2 build runs
// none of them in baseline code.
#define RE_INLINE_CONTACT [[gnu::always_inline]] inline

RE_INLINE_CONTACT float Cross(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.y - a.y * b.x;
}

RE_INLINE_CONTACT float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

RE_INLINE_CONTACT float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The unit normal on a segment's front side.
RE_INLINE_CONTACT D3DXVECTOR2 FrontOf(const D3DXVECTOR2& d)
{
    return D3DXVECTOR2(d.y, -d.x);
}

// One segment as the response sees it: current start, direction and length, and where its ends were
// one animation step ago.
struct TSegmentView
{
    CLineObject* pLine;
    std::uint32_t i;
    D3DXVECTOR2 c0;
    D3DXVECTOR2 c1;
    D3DXVECTOR2 d;
    float fLength;
    D3DXVECTOR2 q0;
    D3DXVECTOR2 q1;
};

RE_INLINE_CONTACT TSegmentView ViewOf(CLineObject& line, std::uint32_t i)
{
    const TSegmentGeometry& g = line.GetSegmentGeometry(i);
    const bool bMoving = line.m_bAnimRunning != 0;
    return {&line,
            i,
            g.vStart,
            g.vEnd,
            g.vDirection,
            g.fLength,
            bMoving ? g.vPrevStart : g.vStart,
            bMoving ? g.vPrevEnd : g.vEnd};
}

// Where a point lies relative to the segment: the parameter of its nearest point and the distance.
struct TSegmentPoint
{
    float t;
    float fDist;
};

RE_INLINE_CONTACT TSegmentPoint NearestOnSegment(const TSegmentView& seg, const D3DXVECTOR2& p)
{
    const float e = Dot(seg.d, p - seg.c0);
    if (e > seg.fLength)
        return {1.0f, Length(seg.c0 + seg.d * seg.fLength - p)};
    if (e <= 0.0f)
        return {0.0f, Length(p - seg.c0)};
    const float t = e / seg.fLength;
    return {t, Length(p - (seg.c0 + seg.d * (seg.fLength * t)))};
}

// The motion S -> P passes through the segment from its front: P lies behind the segment's line, S
// does not, and the segment's ends lie on both sides of the motion's line. The distance test alone
// cannot see this reliably, because its rounding at level coordinates exceeds its tolerance.
bool MotionCrossesSegment(const TSegmentView& seg, const D3DXVECTOR2& s, const D3DXVECTOR2& p)
{
    if (!(Cross(seg.d, p - seg.c0) > 0.0f) || Cross(seg.d, s - seg.c0) > 0.0f)
        return false;
    const D3DXVECTOR2 m = p - s;
    const float a = Cross(m, seg.c0 - s);
    const float b = Cross(m, seg.c1 - s);
    return (a <= 0.0f && b >= 0.0f) || (a >= 0.0f && b <= 0.0f);
}

// A motion whose ends both lie in front of the segment's line, clear of the tolerances, cannot meet
// the segment: the common case of a resting ball needs no distance to its motion.
constexpr float kClearInFront = -1e-3f;

RE_INLINE_CONTACT bool SweepCrossesSegment(const TSegmentView& seg, const D3DXVECTOR2& s,
                                           const D3DXVECTOR2& p)
{
    if (Cross(seg.d, s - seg.c0) < kClearInFront && Cross(seg.d, p - seg.c0) < kClearInFront)
        return false;
    const D3DXVECTOR2 m = p - s;
    const float fLengthSq = Dot(m, m);
    if (fLengthSq < kSweepTolerance)
        return false;
    const float fMotion = std::sqrt(fLengthSq);
    const float fDistance = seg.pLine->SegmentDistance(seg.i, s, m / fMotion, fMotion, nullptr, nullptr);
    return fDistance < kSweepTolerance || MotionCrossesSegment(seg, s, p);
}

RE_INLINE_CONTACT bool MayBind(const CBasicBall& ball, const TSegmentView& seg, bool bCrossed,
                               const TBallLineRules& rules)
{
    if (rules.nBinding == kBindUnlessCrossed)
        return !bCrossed;
    if (rules.nBinding != kBindByRule || ball.IsStuck() || !seg.pLine->m_bSticky)
        return false;
    if (!(rules.fSceneTime - ball.m_fStickyTime > kRebindDelay))
        return false;
    if (rules.bAnyDirection || seg.d.x > kFloorDirectionX)
        return !bCrossed && !rules.bBombPowder;
    return rules.bFloorBindAllowed;
}

RE_INLINE_CONTACT void Bind(CBasicBall& ball, const TSegmentView& seg, float t, const TBallLineRules& rules,
                            TSegmentContact& contact)
{
    // Re-placing a bound ball in the editor moves its binding without counting it twice.
    contact.bBound = ball.IsStuck() ? 0 : 1;
    ball.m_pStickyLine = seg.pLine;
    ball.m_dwStickyIndex = seg.i;
    ball.m_fStickyParam = t;
    ball.m_fStickyK = kStickyBindingStiffness;
    ball.m_fStickyTime = rules.fSceneTime;
}

// The geometry of one confirmed contact.
struct TContactGeometry
{
    float t;
    float fDist;
    bool bCrossed;
    float fWidth;
    // Offset radius of the force and of the new sweep start.
    float fOffset;
    bool bEndContact;
    D3DXVECTOR2 vPoint;
    D3DXVECTOR2 vNormal;
};

// v of length fLength scaled to unit length, or the fallback for a v too short for a direction.
RE_INLINE_CONTACT D3DXVECTOR2 UnitOr(const D3DXVECTOR2& v, float fLength, const D3DXVECTOR2& fallback)
{
    return fLength > kSweepTolerance ? v / fLength : fallback;
}

RE_INLINE_CONTACT TContactGeometry ContactGeometry(const TSegmentView& seg, const TSegmentPoint& near,
                                                   bool bCrossed, float fReach, const D3DXVECTOR2& s,
                                                   const D3DXVECTOR2& p)
{
    TContactGeometry g{};
    g.t = near.t;
    g.fDist = near.fDist;
    g.bCrossed = bCrossed;
    const float fPen = fReach - g.fDist;
    const float tL = g.t * seg.fLength;
    g.fWidth = bCrossed ? fReach : MinNum(seg.fLength, tL + fPen) - MaxNum(0.0f, tL - fPen);
    g.vPoint = seg.c0 + seg.d * tL;
    // A centre exactly on the segment has no direction to the contact point: push to the front. The
    // point is the one NearestOnSegment measured the centre's distance to (the same operations on the
    // same values), so a contact that did not cross the segment takes that distance as its length.
    const D3DXVECTOR2 vAway = (bCrossed ? s : p) - g.vPoint;
    g.vNormal = UnitOr(vAway, bCrossed ? Length(vAway) : near.fDist, FrontOf(seg.d));
    g.fOffset = fReach;
    g.bEndContact = !(g.t > kSweepTolerance && g.t < kSegmentEndTolerance);
    if (g.bEndContact)
    {
        if (bCrossed)
            g.fOffset = 0.0f;
        else
            g.fWidth = fPen;
    }
    return g;
}

RE_INLINE_CONTACT void ApplyFriction(CBasicBall& ball, const TSegmentView& seg, const TContactGeometry& g,
                                     float fPressure, const D3DXVECTOR2& vLine, const TBallLineRules& rules,
                                     TSegmentContact& contact)
{
    const float f = ball.m_fFriction;
    const D3DXVECTOR2& d = seg.d;
    float vt = Dot(d, ball.m_vVel - vLine);
    if (std::fabs(vt) < kStaticSpeedLimit)
    {
        const float ft = Dot(d, ball.m_vForce);
        if (!(std::fabs(ft) > kSweepTolerance))
            return;
        const float fLimit = f * kStaticFrictionFactor * seg.pLine->m_fSFriction * fPressure;
        if (fLimit > std::fabs(ft))
        {
            ball.m_vVel -= d * vt;
            ball.m_vForce -= d * ft;
        }
        else
        {
            ball.m_vForce -= d * (ft > 0.0f ? fLimit : -fLimit);
        }
        return;
    }
    vt = MaxNum(-kKineticSpeedCap, MinNum(kKineticSpeedCap, vt));
    ball.m_vForce -= d * (vt * f * seg.pLine->m_fDFriction * fPressure);
    if (!rules.bSparks || ball.IsStuck())
        return;
    const float k = MaxNum(0.0f, std::floor(std::fabs(fPressure * vt) * 1e-6f - 1.0f));
    contact.fSpark += k * rules.fSparkScale;
    contact.vSparkPos = g.vPoint + FrontOf(d) * (ball.m_fRadius + kSparkOffset);
}

RE_INLINE_CONTACT void ApplyForces(CBasicBall& ball, const TSegmentView& seg, const TContactGeometry& g,
                                   const TBallLineRules& rules, TSegmentContact& contact)
{
    const D3DXVECTOR2 vBefore = seg.q0 + (seg.q1 - seg.q0) * g.t;
    const D3DXVECTOR2 vLine =
        rules.fStepTime > kMinStepTime ? (g.vPoint - vBefore) / rules.fStepTime : D3DXVECTOR2();
    const float fPen = g.fOffset - g.fDist;
    const float fNormal = fPen * kLineContactStiffness * g.fWidth;
    ball.m_vForce += g.vNormal * fNormal;
    if (!ball.IsStuck() && rules.fImpactDivisor > 0.0f)
        contact.fImpact += fNormal / rules.fImpactDivisor;
    if (ball.m_fFriction > kSweepTolerance)
    {
        const float fPressure = MinNum(fPen * kFrictionPressureFactor, kFrictionPressureCap);
        ApplyFriction(ball, seg, g, fPressure, vLine, rules, contact);
    }
}

RE_INLINE_CONTACT void RestartSweep(CBasicBall& ball, const TSegmentView& seg, const TContactGeometry& g)
{
    CLineObject& line = *seg.pLine;
    if (g.bEndContact)
        ball.m_vPrevPos = g.vPoint + g.vNormal * (g.fOffset + kSweepTolerance);
    else
        ball.m_vPrevPos = g.vPoint + FrontOf(seg.d) * (line.m_fRadius + ball.m_fRadius + kRestOffset);
    if (ball.m_pRestLine == &line)
        return;
    ball.m_pRestLine = &line;
    ball.m_nRestIndex = static_cast<int>(seg.i);
    D3DXVec2Transform(&ball.m_vRestLocal, &ball.m_vPrevPos, &line.m_matPrevInverse);
}

} // namespace

int OverlapBallWithSegment(const CBasicBall& ball, const LineData& segment)
{
    const CLineObject* pLine = segment.m_pLine;
    if (!pLine || !pLine->m_pPoints || segment.m_dwIndex >= pLine->m_dwNumLines)
        return 0;
    return pLine->DistanceToSegment(segment.m_dwIndex, ball.m_vPos) < pLine->m_fRadius + ball.m_fRadius ? 1
                                                                                                        : 0;
}

int CollideBallWithSegment(CBasicBall& ball, const LineData& segment, const TBallLineRules& rules,
                           TSegmentContact& contact)
{
    return MayTouchSegment(ball, segment) ? CollideBallWithTouchableSegment(ball, segment, rules, contact)
                                          : 0;
}

namespace
{

// The contact, compiled into each build of CollideBallWithTouchableSegment.
[[gnu::always_inline]] inline int CollideTouchable(CBasicBall& ball, const LineData& segment,
                                                   const TBallLineRules& rules, TSegmentContact& contact)
{
    if (segment.m_pLine->m_bTriggerOnly)
        return OverlapBallWithSegment(ball, segment);
    const TSegmentView seg = ViewOf(*segment.m_pLine, segment.m_dwIndex);
    const D3DXVECTOR2 s = ball.m_vPrevPos;
    const D3DXVECTOR2 p = ball.m_vPos;

    const bool bCrossed = SweepCrossesSegment(seg, s, p);
    TSegmentPoint near = NearestOnSegment(seg, p);
    if (bCrossed)
    {
        if (Cross(seg.d, p - seg.c0) < 0.0f)
            return 0;
        near.fDist = -near.fDist;
    }
    const float fReach = seg.pLine->m_fRadius + ball.m_fRadius;
    if (!(near.fDist < fReach))
        return 0;

    const TContactGeometry g = ContactGeometry(seg, near, bCrossed, fReach, s, p);
    if (MayBind(ball, seg, bCrossed, rules))
        Bind(ball, seg, g.t, rules, contact);
    ApplyForces(ball, seg, g, rules, contact);
    RestartSweep(ball, seg, g);
    if (seg.pLine->m_bAnimRunning && ball.m_pStickyLine && ball.m_pStickyLine != seg.pLine)
    {
        ball.m_pStickyLine = nullptr;
        ball.m_fStickyTime = rules.fSceneTime;
        contact.bReleased = 1;
    }
    return 1;
}

#undef RE_INLINE_CONTACT

} // namespace

int CollideBallWithTouchableSegment(CBasicBall& ball, const LineData& segment, const TBallLineRules& rules,
                                    TSegmentContact& contact)
{
    return CollideTouchable(ball, segment, rules, contact);
}

#if defined(RE_HAVE_AVX2_LANES)
RE_TARGET_AVX2 int CollideBallWithTouchableSegmentInAvx2(CBasicBall& ball, const LineData& segment,
                                                         const TBallLineRules& rules,
                                                         TSegmentContact& contact)
{
    return CollideTouchable(ball, segment, rules, contact);
}
#endif
