#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/Avx2Lanes.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineData.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsConstants.h"

#include <cstdint>

// Response of a ball touching a collision line.
inline constexpr float kLineContactStiffness = 5500000.0f;
inline constexpr float kStickyBindingStiffness = 5500000.0f;
inline constexpr float kFrictionPressureFactor = 500000.0f;
inline constexpr float kFrictionPressureCap = 10000.0f;
inline constexpr float kStaticFrictionFactor = 5.0f;
// Below this tangential speed relative to the line the contact holds; above it, it slides.
inline constexpr float kStaticSpeedLimit = 100.0f;
inline constexpr float kKineticSpeedCap = 300.0f;
inline constexpr float kSweepTolerance = 1e-6f;
inline constexpr float kSegmentEndTolerance = 0.999999f;
// The sweep start of a touching ball is put this far beyond the contact distance.
inline constexpr float kRestOffset = 1.0f;
inline constexpr float kSparkStep = 20.0f;
inline constexpr float kSparkOffset = 4.0f;
inline constexpr float kRebindDelay = 0.05f;
// A segment whose direction has less x than this runs leftward: the top of a platform.
inline constexpr float kFloorDirectionX = -0.2f;

// How a contact may bind the ball to the line.
enum EStickyBinding : int
{
    // Never (bodies that cannot stick, or no game rules at all).
    kBindNever = 0,
    // The level editor places bodies: any contact that did not cross the line binds.
    kBindUnlessCrossed = 1,
    // The game's rule: a free ball, a sticky line, the re-binding delay passed, and the direction
    // conditions below. The group-level conditions are folded into choosing this value.
    kBindByRule = 2,
};

// What one ball's contacts need to know beyond the records: the clock, and what the game's rules
// say about its group and body. Filled once per ball by the collision pass.
struct TBallLineRules
{
    float fStepTime = 0.0f;
    float fSceneTime = 0.0f;
    int nBinding = kBindNever;
    // The group carries the override colour: it binds on any segment direction.
    bool bAnyDirection = false;
    bool bBombPowder = false;
    // On a platform top (direction x at most -0.2): few enough balls are stuck and the body faces right.
    bool bFloorBindAllowed = false;
    // The group's ball count; the impact level grows by the normal force divided by it (0: no impact).
    float fImpactDivisor = 0.0f;
    // The body has a spark emitter; sparks are counted with the group's time scale.
    bool bSparks = false;
    float fSparkScale = 1.0f;
};

// What one contact leaves for the caller to apply to records other than the ball (the group, the body,
// the particles), so that the call itself writes nothing but its own ball.
struct TSegmentContact
{
    float fImpact = 0.0f;
    // A binding began (the body's bound-ball count grows), or the ball's own binding ended (it shrinks).
    int bBound = 0;
    int bReleased = 0;
    // Spark accumulator amount and where the sparks appear.
    float fSpark = 0.0f;
    D3DXVECTOR2 vSparkPos;
};

// One-sided swept contact of the ball with one segment: penalty force along the normal, friction
// against the (possibly moving) line, sticky binding, the sweep start and resting line. Writes only
// the ball and `contact`. 1 when the ball touches the segment. A trigger-only line only reports.
int CollideBallWithSegment(CBasicBall& ball, const LineData& segment, const TBallLineRules& rules,
                           TSegmentContact& contact);
// The same for a segment MayTouchSegment let through, which the call does not ask again.
int CollideBallWithTouchableSegment(CBasicBall& ball, const LineData& segment, const TBallLineRules& rules,
                                    TSegmentContact& contact);
#if defined(RE_HAVE_AVX2_LANES)
// The same compiled for AVX2, for callers compiled for it; only where the processor runs it. Nothing is
// fused, so it gives the same bits.
RE_TARGET_AVX2 int CollideBallWithTouchableSegmentInAvx2(CBasicBall& ball, const LineData& segment,
                                                         const TBallLineRules& rules,
                                                         TSegmentContact& contact);
#endif

// 1 when the ball's centre lies closer to the segment (current geometry) than line radius + ball
// radius; nothing changes.
int OverlapBallWithSegment(const CBasicBall& ball, const LineData& segment);

// False when CollideBallWithSegment would surely find no contact: the sweep starts behind the segment,
// or the ball ends in front of the segment's line by at least the contact distance (no crossing ends
// in front, and nothing is nearer than its line), or the segment is too short to have a direction
// (it has no front; its neighbours cover the point). Cheap and inline, without square roots, for callers
// that prepare work only for possible contacts.
inline bool MayTouchSegment(const CBasicBall& ball, const LineData& segment)
{
    const CLineObject* pLine = segment.m_pLine;
    if (!pLine)
        return false;
    if (pLine->m_bTriggerOnly)
        return true;
    const std::uint32_t i = segment.m_dwIndex;
    if (!pLine->m_pPoints || i >= pLine->m_dwNumLines)
        return false;
    const TSegmentGeometry& g = pLine->GetSegmentGeometry(i);
    if (!(g.fLength > kDegenerateSegmentLength))
        return false;
    // The end first: most balls that come here rest in front of the line, and then the sweep's start
    // is not looked at.
    const D3DXVECTOR2& d = g.vDirection;
    const D3DXVECTOR2 p = ball.m_vPos - g.vStart;
    if (!(d.x * p.y - d.y * p.x > -(pLine->m_fRadius + ball.m_fRadius)))
        return false;
    const bool bMoving = pLine->m_bAnimRunning != 0;
    const D3DXVECTOR2& vBeforeStart = bMoving ? g.vPrevStart : g.vStart;
    const D3DXVECTOR2 q = (bMoving ? g.vPrevEnd : g.vEnd) - vBeforeStart;
    const D3DXVECTOR2 s = ball.m_vPrevPos - vBeforeStart;
    return !(q.x * s.y - q.y * s.x > 0.0f);
}
