#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/BallLineCollision.h"

#include <cstdint>

class CBasicBall;
class CGroupPressure;
class CPowderBall;
class IPhysicsGroup;
struct TContactRun;

// Collision classes 0 to 8 (the level world uses its jelly types) have a push mask each.
inline constexpr int kCollisionClassCount = 9;

// Bits of TBallOwner::dwFlags.
// The body's balls are not visited (they move by script, or they only wait to be collected).
inline constexpr std::uint32_t kOwnerPassive = 1u;
// Touching the body collects it.
inline constexpr std::uint32_t kOwnerPickup = 2u;
// The body collects the pickups it touches.
inline constexpr std::uint32_t kOwnerCollects = 4u;
// The body is a bomb: spikes do not pop it, slippery lines do not push it, and fast bodies knock it
// off its sticky lines.
inline constexpr std::uint32_t kOwnerBomb = 8u;
// The body knocks the bombs it touches off their sticky lines.
inline constexpr std::uint32_t kOwnerKnocksBombs = 16u;

// What the collision pass knows of the body a ball belongs to.
struct TBallOwner
{
    static constexpr std::uint32_t kNoBody = 0xFFFFFFFFu;

    // Null: the ball takes part in no contact.
    IPhysicsGroup* pGroup = nullptr;
    // Balls of one body share the number (kNoBody: a body of its own).
    std::uint32_t dwBody = kNoBody;
    // Row and column of the group in the pressure matrix; -1 when it has none.
    int nPressureIndex = -1;
    int nClass = 0;
    std::uint32_t dwFlags = 0;
};

// What a pass reads of the world's rules once, on the calling thread, before any ball is visited.
struct TCollisionPassSetup
{
    // Bit t of adwMasks[s]: a ball of class s is pushed by balls of class t.
    std::uint32_t adwMasks[kCollisionClassCount] = {};
    // The matrix the ball pairs add their pressure to; null for none.
    CGroupPressure* pPressure = nullptr;
};

// The class nOther pushes balls of class nClass; classes outside 0..8 push nothing and are pushed by
// nothing.
inline bool IsPushedBy(const TCollisionPassSetup& setup, int nClass, int nOther)
{
    if (nClass < 0 || nClass >= kCollisionClassCount || nOther < 0 || nOther >= 32)
        return false;
    return ((setup.adwMasks[nClass] >> nOther) & 1u) != 0;
}

// The rules of the world the collision pass serves: which bodies push each other, what a contact with
// a line may do, and where the contacts' consequences for records other than the visited ball go.
// Workers call only the const operations, which must only read.
class ICollisionRules
{
public:
    virtual ~ICollisionRules() = default;

    virtual void BeginPass(TCollisionPassSetup& setup) = 0;
    // The body of a ball. Asked on the calling thread once for each run of balls of one powder ball
    // (and, for records outside the world's pool, on workers). The balls of one powder ball have one
    // group, and the balls of one group one pressure index: the logs are applied by rows of the matrix
    // on several threads at once (CCollisionPass::MergeRows), each run by the thread of its row.
    virtual TBallOwner DescribeOwner(const CBasicBall& ball) const = 0;
    // How the contacts of one ball of the owner with lines respond.
    virtual TBallLineRules LineRulesFor(const CBasicBall& ball, const TBallOwner& owner) const = 0;

    // After the workers, in ball order: the contact flags, impact and bound counts of a run of balls of
    // one body (its pressure goes to the matrix without the rules). A pass without events applies its
    // runs inside the step's integration (PhysicsStep.h), the runs of each group on one thread: a run
    // writes only its body, its group and the pressure matrix, none of which the integration reads ...
    virtual void ApplyContactRun(const TContactRun& run) = 0;
    // ... then, on the calling thread, every event: a ball touched a pickup's ball,
    virtual void OnPickupTouched(CBasicBall& ball, CBasicBall& pickupBall) = 0;
    // a fast body hit a bomb, which leaves its sticky lines,
    virtual void OnBombKnocked(CPowderBall* pBomb) = 0;
    // a ball slid hard enough along a line for sparks (fAmount for the body's spark accumulator).
    virtual void OnSparks(CBasicBall& ball, CPowderBall* pBody, float fAmount, const D3DXVECTOR2& vPos) = 0;
};
