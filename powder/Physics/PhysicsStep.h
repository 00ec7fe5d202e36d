#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/ParallelIntegration.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PhysicsStages.h"
#include "powder/Physics/SolverStages.h"

#include <cstdint>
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
// to their binding; the bodies' own work; every group's measures, then the groups' rules in the order of
// the list; springs and area elements, colour by colour; the collision pass; scripted motion; the damping
// of a group stepped by itself; integration. The world's rules come in through IPhysicsStepRules and
// ICollisionRules; the world's host gives the groups of the balls.
//
// Larger steps run their passes as stages of the pool's stage region (ThreadWorkManager.h): the forces
// beside the bodies' own work and the groups' preparation of theirs, then the groups' measures; then the
// collision pass's snapshot, each colour of springs, each colour of area elements and the collision pass's
// visits; then the integration (in it the collision pass's logs, when they hold no event, each group's on
// the thread that integrates the group: they reach only the bodies, the groups and the pressure matrix,
// which neither the integration nor the world's rules after the contacts touch), with the world's rules on
// the calling thread between these lists. Every stage writes each record from one block only and never
// depends on the split, so any number of workers gives the bits of the calling thread alone.
//
// Sizes of the blocks the stages of a step are cut into. Any sizes give the same bits. A 0 cuts the
// stage into blocks of CCollisionPass::PooledBlockBalls balls (bodies and groups: as many as hold that
// many balls on average), as the collision pass's visits are cut, so that a thread of the pool works
// on the same part of the list in every stage.
struct TStepBlockSizes
{
    int nForceBalls = 0;
    int nBodies = 0;
    int nGroups = 0;
    int nSolverRecords = CSolverStages::kBlockRecords;
    int nLargeClusterRecords = CSolverStages::kLargeClusterRecords;
    std::uint32_t nCollisionBalls = CCollisionPass::kSliceBalls;
    std::uint32_t nSnapshotBalls = 0;
    int nIntegrationBalls = 0;
};

// The parts of a step, in the order they run, as a benchmark times them: the wall time of the calling
// thread in each, summed over steps. The world's rules (before the forces, after the contacts and after
// the integration) count as one part. On the pool the bodies' own work, the groups' preparation and their
// measures run in the forces' stage list, the springs share the collision pass's first stage, and the logs
// of a pass without events are applied in the integration's stage, so their time is counted there.
enum EStepPart : int
{
    kStepPartRules,
    kStepPartForces,
    kStepPartBodies,
    kStepPartGroups,
    kStepPartSolvers,
    kStepPartContacts,
    kStepPartIntegration,
    kStepPartCount
};

struct TStepPartTimes
{
    std::int64_t anNanoseconds[kStepPartCount] = {};
    // Of those, the time the calling thread spent in the pool's stage lists: the rest it spent alone,
    // between the lists, while the workers waited.
    std::int64_t nStageListNanoseconds = 0;
};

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
    // Steps of this many balls hand their collision pass to the pool when it runs.
    static bool UsesPool(const CThreadWorkManager& pool, int nBalls);
    // Below these sizes the other passes stay on the calling thread even when the step uses the pool:
    // handing them over would cost more than it saves. Either way gives the same bits.
    static constexpr int kMinPooledBalls = 1024;
    static constexpr int kMinPooledRecords = 2048;
    // Tests: every pass of a pooled step goes to the pool, however small.
    void SetPoolEveryPass(bool bEvery);
    // Tests: other block sizes.
    void SetBlockSizes(const TStepBlockSizes& sizes);
    // When set, every step adds the time of each of its parts (benchmarks); null stops the timing.
    void SetPartTimer(TStepPartTimes* pTimes) { m_pPartTimes = pTimes; }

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
    // ApplyForces asks for the record of the ball this many places ahead before writing one.
    static constexpr int kForcesAhead = 4;

    void ApplyForces(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nFirst, int nEnd,
                     std::vector<CBasicBall*>* pReleased);
    // On the pool: blocks of the list beside blocks of the bodies' own work and of the groups'
    // preparation (IPhysicsStepRules::PrepareStepGroups), then the groups' measures; the releases of sticky
    // bindings (which reach the bodies) follow on this thread in ball order.
    void ApplyForcesOnPool(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nCount);
    // The stage of the bodies' own work (IPhysicsStepRules::PreStepBodies).
    TWorkStage BodiesStage();
    void RunStages(bool bPool);
    // False when the ball's sticky binding ends (the caller releases it).
    bool ApplyBallForces(const TStepSettings& settings, CBasicBall& ball, const TGroupForces& group);
    // What holds a ball beside gravity: its group's pull home, the line that carries it, its binding.
    bool ApplyHoldingForces(const TStepSettings& settings, CBasicBall& ball, const TGroupForces& group);
    bool PullStickyBall(CBasicBall& ball, bool bActing);
    void Release(CBasicBall& ball);
    void DampSolo(IPhysicsGroup& solo);

    CPowderPhysics& m_World;
    IPhysicsStepRules& m_Rules;
    CCollisionPass m_Pass;
    CSolverStages m_Solvers;
    TPhysicsStages m_Stages;
    TJointStage m_Joint;
    int m_nMinPooledBalls = kMinPooledBalls;
    int m_nForceBlockBalls = TStepBlockSizes().nForceBalls;
    int m_nBlockBodies = TStepBlockSizes().nBodies;
    int m_nBlockGroups = TStepBlockSizes().nGroups;
    std::uint32_t m_nBodies = 0;
    // The forces and the bodies' own work, and beside them the groups' preparation, as one stage.
    TJointStage m_ForcesJoint;
    TJointStage m_GroupsJoint;
    // The rules' fading records (IPhysicsStepRules::AgeStepRecords), cut as the groups, beside all of those.
    TJointStage m_AgeJoint;
    int m_nMinPooledRecords = kMinPooledRecords;
    // Per block of the forces on the pool: the balls whose sticky binding ends.
    struct alignas(64) TReleases
    {
        std::vector<CBasicBall*> balls;
    };
    std::vector<TReleases> m_Releases;
    CParallelIntegration m_Integration;
    TStepPartTimes* m_pPartTimes = nullptr;
};
