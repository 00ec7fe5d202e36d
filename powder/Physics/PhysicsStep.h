#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/ParallelIntegration.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/SolverGather.h"

#include <vector>

class CBasicBall;
class CLineObject;
class CPowderPhysics;
class ICollisionRules;
class IPhysicsGroup;
class IPhysicsHost;
class IPhysicsStepRules;

// The values one step reads of its world.
struct TStepSettings
{
    float fStepTime = 0.0f;
    // Magnitude of the downward pull (level units are y-up).
    float fGravity = kStandardGravity;
    // The damped spring that holds the balls of pulled-home groups at their home positions.
    float fHomeK = 0.0f;
    float fHomeD = 0.0f;
    // The collision pass runs (only runs that measure or test the rest of the step switch it off).
    bool bContacts = true;
};

// One physics step of a world, in the one order every world steps in: line animations; per ball the
// force cleared, gravity, pulled-home balls held, balls carried by animated lines, sticky balls pulled
// to their binding; the bodies' and groups' own work; springs and area elements; the collision pass;
// scripted motion; the damping of a group stepped by itself; integration. The world's rules come in
// through IPhysicsStepRules and ICollisionRules; the world's host gives the groups of the balls.
class CPhysicsStep
{
public:
    static constexpr float kSoloDamping = 1000.0f;

    CPhysicsStep(CPowderPhysics& world, IPhysicsStepRules& rules, ICollisionRules& contactRules);
    CPhysicsStep(const CPhysicsStep&) = delete;
    CPhysicsStep& operator=(const CPhysicsStep&) = delete;

    // One step of every ball of the list (the world's balls in play), or of pSolo's balls alone.
    void Run(const TStepSettings& settings, const DynArray<CLineObject*>& lines, DynArray<CBasicBall*>& balls,
             IPhysicsGroup* pSolo);

    CCollisionPass& Pass() { return m_Pass; }
    // The pool the step hands its passes to (the pass's; the game's pool unless a test chose one).
    CThreadWorkManager& WorkManager() const { return m_Pass.WorkManager(); }
    // Steps of this many balls hand their passes to the pool when it runs.
    static bool UsesPool(const CThreadWorkManager& pool, int nBalls);
    // Below these sizes a pass stays on the calling thread even when the step uses the pool: handing
    // it over would cost more than it saves. Either way gives the same bits.
    static constexpr int kMinPooledBalls = 2048;
    static constexpr int kMinPooledRecords = 4096;
    // Tests: every pass of a pooled step goes to the pool, however small.
    void SetPoolEveryPass(bool bEvery);

private:
    // What the forces of a step read of a ball's group, asked once for a run of its balls.
    struct TGroupForces
    {
        float fGravityShare = 1.0f;
        bool bScripted = false;
        bool bPulledHome = false;
        bool bActing = false;
    };
    static TGroupForces ReadGroupForces(const IPhysicsGroup* pGroup);

    void ApplyForces(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nFirst, int nEnd,
                     std::vector<CBasicBall*>* pReleased);
    // On the pool: slices of the list; the releases of sticky bindings (which reach the bodies) follow
    // on this thread in ball order.
    void ApplyForcesOnPool(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nCount);
    // False when the ball's sticky binding ends (the caller releases it).
    bool ApplyBallForces(const TStepSettings& settings, CBasicBall& ball, const TGroupForces& group);
    bool PullStickyBall(CBasicBall& ball, bool bActing);
    void Release(CBasicBall& ball);
    void SolveBodies(bool bPool);
    void DampSolo(IPhysicsGroup& solo);

    CPowderPhysics& m_World;
    IPhysicsStepRules& m_Rules;
    CCollisionPass m_Pass;
    CSolverGather m_Solvers;
    int m_nMinPooledBalls = kMinPooledBalls;
    int m_nMinPooledRecords = kMinPooledRecords;
    // Per slice of the forces on the pool: the balls whose sticky binding ends.
    struct alignas(64) TReleases
    {
        std::vector<CBasicBall*> balls;
    };
    std::vector<TReleases> m_Releases;
    CParallelIntegration m_Integration;
};
