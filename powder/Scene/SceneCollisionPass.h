#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridCell.h"
#include "powder/Scene/SceneCollisionLog.h"
#include "powder/Scene/SceneCollisionRules.h"

#include <cstdint>
#include <vector>

class CBasicBall;
class CGameScene;
class CPowderBall;
class CPowderGroup;
class CThreadWorkManager;

// Where a registered ball is and which body it belongs to, packed densely for the collision pass: the
// neighbour tests read these instead of the much larger ball records. Positions do not change during
// the pass, and only registered balls are ever in the grid, so the entries of the world's balls cover
// every neighbour. A body is its powder ball's place in the scene's powder pool (kNoBody without one).
struct TBallSnapshot
{
    static constexpr std::uint32_t kNoBody = 0xFFFFFFFFu;
    float x;
    float y;
    float fRadius;
    std::uint32_t dwBody;
};

// The group a registered ball belongs to, with what the pass asks of it, so that a touching neighbour
// costs one read instead of a walk through its ball, body and group records.
struct TBallOwner
{
    const CPowderGroup* pGroup;
    int nSceneIndex;
    int nJellyType;
};

// What a ball's records say of its group; a ball without one has none.
TBallOwner ReadOwner(const CBasicBall& ball);

// The snapshots of every registered ball, by place in the world's ball pool.
struct TBallSnapshots
{
    const TBallSnapshot* pEntries = nullptr;
    const TBallOwner* pOwners = nullptr;
    std::size_t nCount = 0;
    const CBasicBall* pBase = nullptr;
};

// The snapshots of the balls of the grid cell a slice visited last, as columns. Balls visited one after
// the other mostly start in the same cell; the next one then tests the columns instead of following the
// cell's entries into the snapshots again. The grid and the snapshots stay as they are for the whole
// pass, so the columns do too; they are dropped when a pass begins.
struct alignas(64) TCellColumns
{
    const GridCell* pCell = nullptr;
    alignas(16) float afX[GridCell::kInlineBalls];
    alignas(16) float afY[GridCell::kInlineBalls];
    alignas(16) float afRadius[GridCell::kInlineBalls];
    alignas(16) std::uint32_t adwBody[GridCell::kInlineBalls];
};

// What a slice's visits remember from one ball to the next; forgotten when a pass begins.
struct TSliceMemo
{
    TCellColumns columns;
    // The line-contact rules of the powder ball whose ball was visited last: the rules read only
    // records the visits leave alone, and the balls of one powder ball come one after the other.
    const CPowderBall* pRulesPowder = nullptr;
    TBallLineRules lineRules;

    void Forget()
    {
        columns.pCell = nullptr;
        pRulesPowder = nullptr;
    }
};

// The collision pass of one physics substep: each ball of the list against the balls and segments of
// the grid cell of its sweep start. Larger lists run on the worker pool.
//
// The list is cut into slices of a fixed number of balls. A visit writes only its own ball and its
// slice's log; everything that reaches other records (groups, bodies, the pressure matrix, other
// groups' balls, the particles) is applied afterwards on the calling thread, slice by slice and in
// ball order. Slices do not depend on the thread count, so the pool gives the serial result bit for
// bit.
class CSceneCollisionPass
{
public:
    static constexpr std::uint32_t kSliceBalls = 32;
    // Passes over more balls than this go to the worker pool.
    static constexpr std::uint32_t kMaxSerialBalls = 120;

    explicit CSceneCollisionPass(CGameScene& scene) : m_Scene(scene) {}
    CSceneCollisionPass(const CSceneCollisionPass&) = delete;
    CSceneCollisionPass& operator=(const CSceneCollisionPass&) = delete;

    // The pool the pass uses (the game's pool when null); tests hand in pools of chosen sizes.
    void SetWorkManager(CThreadWorkManager* pManager) { m_pWorkManager = pManager; }

    // The whole list: on the pool when it holds more than 120 balls and the pool runs, else here.
    void Run(DynArray<CBasicBall*>& balls);
    // Balls [nFirst, nEnd) on the calling thread.
    void RunRange(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd);
    // The last pass ran on the pool.
    bool LastRunUsedPool() const { return m_bUsedPool; }

private:
    static int RunSliceJob(std::uint32_t nFirst, std::uint32_t nEnd, void* pContext);
    void Prepare(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd);
    bool RunOnPool();
    void CollideSlice(std::uint32_t nSlice);

    // The visit of one ball (SceneBallCollision.cpp).
    void CollideBall(CBasicBall& ball, TCollisionSlice& slice, TSliceMemo& memo);
    bool CollideWithNeighbours(CBasicBall& ball, const GridCell& cell, TPowderContactRun& run,
                               TCollisionSlice& slice, TCellColumns& columns);
    bool CollideWithSegments(CBasicBall& ball, const GridCell& cell, TPowderContactRun& run,
                             TCollisionSlice& slice, TSliceMemo& memo);
    const TBallLineRules& LineRulesOf(const CPowderBall& powder, const CPowderGroup& group,
                                      TSliceMemo& memo) const;
    void PushAlongSlide(CBasicBall& ball) const;

    void TakeSnapshot();
    std::uint32_t BodyOf(const CPowderBall* pPowder) const;
    TBallSnapshot SnapshotOf(const CBasicBall& ball) const;
    TBallOwner OwnerOf(const CBasicBall& ball) const;

    // Applying the slices (SceneCollisionMerge.cpp).
    void Merge();
    void ApplyRun(const TPowderContactRun& run);
    void ApplyEvent(const TCollisionEvent& event);
    void EmitSparks(const TCollisionEvent& event);

    CGameScene& m_Scene;
    CThreadWorkManager* m_pWorkManager = nullptr;
    TCollisionPassRules m_Rules;
    DynArray<CBasicBall*>* m_pBalls = nullptr;
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nEnd = 0;
    std::uint32_t m_nSlices = 0;
    std::uint32_t m_nJobs = 0;
    std::vector<TCollisionSlice> m_Slices;
    std::vector<TSliceMemo> m_Memos;
    std::vector<TBallSnapshot> m_Snapshot;
    std::vector<TBallOwner> m_Owners;
    TBallSnapshots m_Snapshots;
    const CPowderBall* m_pPowderBase = nullptr;
    std::size_t m_nPowderCapacity = 0;
    bool m_bUsedPool = false;
};
