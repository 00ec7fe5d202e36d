#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Physics/Avx2Lanes.h"
#include "powder/Physics/BallSnapshot.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/CollisionLog.h"
#include "powder/Physics/CollisionRules.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PhysicsStages.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

class CPowderPhysics;
class CThreadWorkManager;

// What one thread's visits remember from one ball to the next during one pass: pure caches, so no
// visit's result depends on them, nor on which thread made it. They are dropped when the thread
// serves another pass.
struct TVisitMemo
{
    // The columns of recently visited cells, one place per cell of a grid tile: balls visited one
    // after the other start in a handful of neighbouring cells and come back to them (a bar's second
    // row lies over its first, the next body lies beside this one), and neighbouring cells never
    // share a place.
    static constexpr int kCachedCells = static_cast<int>(GridHolder::kTileSide * GridHolder::kTileSide);
    TCellColumns aColumns[kCachedCells];
    // The pass the caches belong to.
    std::uint64_t nPass = 0;
    // The line-contact rules of the body whose ball was visited last: the rules read only records the
    // visits leave alone, and the balls of one body come one after the other.
    const CPowderBall* pRulesBody = nullptr;
    const IPhysicsGroup* pRulesGroup = nullptr;
    TBallLineRules lineRules;

    // The memo of the calling thread, emptied first when it last served another pass.
    static TVisitMemo& OfThread(std::uint64_t nPass);

    // The cached columns of the cell at its tile place, or another cell's to be rebuilt in place (the
    // neighbour test checks the cell).
    TCellColumns& ColumnsFor(std::uint32_t nTile) { return aColumns[nTile]; }
};

// The collision pass of one physics step: each ball of the list against the balls and segments of the
// grid cell of its sweep start. Larger lists run on the worker pool.
//
// The pass is two stages: a snapshot of every registered ball (position, radius, body and owner), then
// the visits, in slices of a fixed number of balls that the threads take one at a time. A visit reads
// the snapshot and writes only its own ball and its slice's log; everything that reaches other records
// (groups, bodies, the pressure matrix, other bodies' balls, the particles) is applied afterwards, slice
// by slice and in ball order, through the world's collision rules: on the calling thread, or, for a pass
// without events, by rows of the pressure matrix on the threads of a later stage (MergeRows). Slices do
// not depend on the thread count, so the pool gives the serial result bit for bit.
class CCollisionPass
{
public:
    // Balls per slice of the visits (slices are cut at the next run boundary). It never changes a result.
    // Each slice costs a setup, its own logs and their merge, and on the pool a block of every stage is a
    // slice's worth of balls: slices of 128 took 1-2 % off the serial update of a 4000-ball pile and 3-4 %
    // off the pooled one against slices of 32, measured update by update in one process.
    static constexpr std::uint32_t kSliceBalls = 128;
    // Passes over more balls than this go to the worker pool.
    static constexpr std::uint32_t kMaxSerialBalls = 120;
    // On the pool, the visits' slices are dealt out a few at a time (PooledSlicesPerBlock).
    static constexpr std::uint32_t kMinPooledVisitBlocks = 32;
    static constexpr std::uint32_t kMaxSlicesPerBlock = 4;
    // The balls of a block of the visits on the pool, for a list of nBalls. The snapshot, and the other
    // stages of a pooled step over balls, bodies and groups, are cut into blocks of as many balls: the
    // stage region deals every stage out in shares by place in the list, so with equal cuts a thread
    // finds the balls of its share where its last stage left them, in its own caches, instead of
    // pulling those at the ends of its share from another processor's at every stage (with blocks of
    // 512 balls for the forces and 96 for the visits, a fifth of a share's balls changed threads).
    static std::uint32_t PooledBlockBalls(std::uint32_t nBalls);

    CCollisionPass(CPowderPhysics& world, ICollisionRules& rules) : m_World(world), m_Rules(rules) {}
    CCollisionPass(const CCollisionPass&) = delete;
    CCollisionPass& operator=(const CCollisionPass&) = delete;

    // The pool the pass uses (the game's pool when null); tests hand in pools of chosen sizes.
    void SetWorkManager(CThreadWorkManager* pManager) { m_pWorkManager = pManager; }
    CThreadWorkManager& WorkManager() const;
    // The snapshot of fewer balls than this is taken on the calling thread also when the pass runs on
    // the pool.
    void SetMinPooledSnapshot(std::uint32_t nBalls) { m_nMinPooledSnapshot = nBalls; }
    // Tests: other slice and snapshot block sizes (0 keeps the default: for the snapshot, the
    // PooledBlockBalls of the world's balls).
    void SetBlockSizes(std::uint32_t nSliceBalls, std::uint32_t nSnapshotBalls)
    {
        m_nSliceBalls = nSliceBalls ? nSliceBalls : kSliceBalls;
        m_nSnapshotBalls = nSnapshotBalls;
    }
    // When set, every pass adds the nanoseconds its work took, summed over the threads that did it (for
    // benchmarks; on one thread, the pass's time).
    void SetTimer(std::int64_t* pNanoseconds) { m_pNanoseconds = pNanoseconds; }

    // The whole list: on the pool when it holds more than 120 balls and the pool runs, else here.
    void Run(DynArray<CBasicBall*>& balls);
    // Balls [nFirst, nEnd) on the calling thread.
    void RunRange(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd);
    // The pass among other stages of a step: Begin prepares it over the whole list and gives its two
    // stages, the snapshot and then the visits (with bPool false, single blocks for a list the caller
    // runs on its own thread). Finish applies the visits' logs once they have run. The stages read
    // this pass until then.
    void Begin(DynArray<CBasicBall*>& balls, bool bPool, TWorkStage& snapshot, TWorkStage& visits);
    void Finish();
    // Once the visits have run: some visit logged an event (which reaches balls or other records than
    // its body's, so the logs are applied on the calling thread).
    bool LoggedEvents() const { return m_bLoggedEvents.load(std::memory_order_relaxed); }
    // Finish split by rows of the pressure matrix, for a pass without events (LoggedEvents): part k,
    // MergeRows(k, nLow, nHigh), applies the runs whose row (TContactRun::nPressureIndex) lies in
    // [nLow, nHigh] and then the pressure the slices logged apart for those rows, each in ball order.
    // Parts whose ranges cover every int and do not overlap may run on different threads at once and
    // give Finish's bits: a run writes its body, its group and its row of the matrix, and the rules
    // give every run of one group the same row (ICollisionRules::DescribeOwner). BeginRowMerge before
    // the parts run, EndRowMerge after the last; the parts read this pass until then.
    void BeginRowMerge(std::uint32_t nParts);
    void MergeRows(std::uint32_t nPart, int nLow, int nHigh);
    void EndRowMerge();
    // The pass goes to the pool: more than 120 balls, and a pool that runs.
    static bool UsesPool(const CThreadWorkManager& pool, std::uint32_t nBalls);
    // The last pass ran on the pool.
    bool LastRunUsedPool() const { return m_bUsedPool; }

private:
    void RunAlone(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd, bool bMayUsePool);
    void Prepare(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd, bool bPool,
                 TWorkStage& snapshot, TWorkStage& visits);
    // Slice nSlice: balls [nFirst, nStop), its bounds from SliceStart.
    void CollideSlice(std::uint32_t nSlice, std::uint32_t nFirst, std::uint32_t nStop);
    // The slice with the neighbour test of Marker (NeighbourFilter.h) in its loop; the wide slices are
    // compiled for AVX2 and call the eight-lane test directly (CollisionPassVisit.cpp).
    template <typename Marker>
    [[gnu::always_inline]] inline void CollideSliceWith(std::uint32_t nSlice, std::uint32_t nFirst,
                                                        std::uint32_t nStop);
    struct TWideSlices;
    static std::uint32_t PooledSlicesPerBlock(std::uint32_t nSlices);
    // Visits ask for the record of the ball this many places ahead (CollideSliceWith).
    static constexpr std::uint32_t kRecordAhead = 6;
    // ... and find the cell of the ball this many places ahead, asking for its first lines (its counts and
    // the first thirty balls of its list).
    static constexpr std::uint32_t kCellsAhead = 2;
    static constexpr int kPrefetchedCellLines = 4;
    struct TCellAt
    {
        const GridCell* pCell = nullptr;
        // The cell's place in its grid tile (GridHolder::FindCellAt).
        std::uint32_t nTile = 0;
    };
    static inline TCellAt CellAt(const CCellLocator& cells, const CBasicBall* pBall);
    [[gnu::always_inline]] static inline void PrefetchCell(const TCellAt& at);
    std::uint32_t SliceStart(std::uint32_t nSlice) const;
    // The two balls (either may be null) would add to one run: the same body in the same group.
    bool SameRun(const CBasicBall* pA, const CBasicBall* pB) const;

    // One ball's visit of the balls that overlap it (CollisionPassVisit.cpp): made once per slice, begun
    // again for every ball.
    class CNeighbourVisit;
    // The visit of one ball (CollisionPassVisit.cpp), inline in the slice's loop, its only caller, and
    // so is its neighbour test.
    template <typename Marker>
    [[gnu::always_inline]] inline void CollideBall(CBasicBall& ball, const TCellAt& at,
                                                   TCollisionSlice& slice, CNeighbourVisit& visit,
                                                   TVisitMemo& memo);
    template <typename Marker>
    [[gnu::always_inline]] inline bool CollideWithNeighbours(CBasicBall& ball, const TBallOwner& owner,
                                                             const GridCell& cell, TContactRun& run,
                                                             CNeighbourVisit& visit, TCellColumns& columns);
    [[gnu::always_inline]] static inline int FirstTouchableSegment(const CBasicBall& ball,
                                                                   const GridCell& cell);
    [[gnu::noinline]] static int FirstTouchableOfSegments(const CBasicBall& ball, const GridCell& cell);
    // The segments from nTouchable on, the first of which the ball may touch (FirstTouchableSegment); true
    // when the ball touched one. The wide slices call the build compiled for AVX2.
    bool CollideWithSegments(CBasicBall& ball, const TBallOwner& owner, const GridCell& cell, int nTouchable,
                             TContactRun& run, TCollisionSlice& slice, TVisitMemo& memo);
#if defined(RE_HAVE_AVX2_LANES)
    RE_TARGET_AVX2 bool CollideWithSegmentsInAvx2(CBasicBall& ball, const TBallOwner& owner,
                                                  const GridCell& cell, int nTouchable, TContactRun& run,
                                                  TCollisionSlice& slice, TVisitMemo& memo);
#endif
    // Both builds: collide is the segment contact of the build.
    template <typename Contact>
    [[gnu::always_inline]] inline bool
    CollideWithSegmentsBy(Contact collide, CBasicBall& ball, const TBallOwner& owner, const GridCell& cell,
                          int nTouchable, TContactRun& run, TCollisionSlice& slice, TVisitMemo& memo);
    const TBallLineRules& LineRulesOf(const CBasicBall& ball, const TBallOwner& owner,
                                      TVisitMemo& memo) const;
    [[gnu::always_inline]] inline void PushAlongSlide(CBasicBall& ball, const TBallOwner& owner) const;
    [[gnu::noinline]] void PushAlongSlideLine(CBasicBall& ball, const CLineObject& line,
                                              const TBallOwner& owner) const;

    void PrepareSnapshot();
    void SnapshotSlice(std::uint32_t nSlice);
    // The snapshot reads one line of each ball record, which it asks for this many balls ahead: the
    // records lie too far apart for the processor to see the stream.
    static constexpr int kSnapshotAhead = 8;
    // Stages of the pass; the timed ones note how long each block took.
    struct TSnapshotStage
    {
        CCollisionPass* pPass;
        void operator()(std::uint32_t nSlice) const;
    };
    struct TCollideStage
    {
        CCollisionPass* pPass;
        void operator()(std::uint32_t nSlice) const;
    };
    TBallSnapshot SnapshotOf(const CBasicBall& ball) const;
    // The owner of a ball, read in place from its contact record (the records stay as they are until the
    // pass ends). A record from outside the world's pool (none should be in the grid) is asked about
    // directly, and its owner kept in spare.
    const TBallOwner& OwnerOf(const CBasicBall& ball, TBallOwner& spare) const
    {
        const TBallContactRecord* pRecord = m_Snapshots.RecordOf(&ball);
        return pRecord ? pRecord->owner : (spare = m_Rules.DescribeOwner(ball));
    }

    // Applying the slices (CollisionPassMerge.cpp). A run adds its pressure to its own row only, so the
    // parts of a merge by rows add to the matrix at once.
    void Merge();
    void ApplyRun(const TContactRun& run);
    // The pass's time, once its logs are applied (SetTimer): nMergeNanoseconds for applying them.
    void AddPassTime(std::int64_t nMergeNanoseconds);
    void ApplyEvent(const TCollisionEvent& event);

    CPowderPhysics& m_World;
    ICollisionRules& m_Rules;
    CThreadWorkManager* m_pWorkManager = nullptr;
    std::int64_t* m_pNanoseconds = nullptr;
    TCollisionPassSetup m_Setup;
    // The groups of the setup's pressure matrix (0 without one).
    int m_nPressureGroups = 0;
    float m_fStepTime = 0.0f;
    DynArray<CBasicBall*>* m_pBalls = nullptr;
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nEnd = 0;
    std::uint32_t m_nSlices = 0;
    // Numbers every pass of every world apart, for the threads' memos.
    std::uint64_t m_nPassSerial = 0;
    std::vector<TCollisionSlice> m_Slices;
    std::vector<TBallSnapshot> m_Snapshot;
    std::vector<TBallContactRecord> m_Records;
    std::vector<D3DXVECTOR2> m_SweepStarts;
    TBallSnapshots m_Snapshots;
    bool m_bUsedPool = false;
    bool m_bPooledSnapshot = false;
    std::uint32_t m_nMinPooledSnapshot = 0;
    TSnapshotStage m_SnapshotStage{this};
    TCollideStage m_CollideStage{this};
    // The lowest and highest row of each slice's runs (the pressure it logs apart goes to rows of its
    // runs), so that a part of the merge by rows skips the slices that hold none of its rows.
    struct TSliceRows
    {
        int nLow;
        int nHigh;

        bool Meet(int nFrom, int nTo) const { return nLow <= nTo && nHigh >= nFrom; }
    };
    static constexpr TSliceRows kNoRows{INT_MAX, INT_MIN};
    std::vector<TSliceRows> m_SliceRows;
    // ... and of each block's slices, so that a part first skips whole blocks.
    std::vector<TSliceRows> m_BlockRows;
    static TSliceRows RowsOf(const TCollisionSlice& slice);
    // What each part of a merge by rows leaves for EndRowMerge: how long it took when the pass is timed.
    struct alignas(64) TRowPart
    {
        // The slices that hold runs of its rows.
        std::vector<std::uint32_t> slices;
        std::int64_t nNanoseconds = 0;
    };
    std::vector<TRowPart> m_RowParts;
    std::uint32_t m_nRowParts = 0;
    // Set by the blocks of the visits whose slices logged an event.
    std::atomic<bool> m_bLoggedEvents{false};
    // Per snapshot block, when the pass is timed (the visits' slices keep their own).
    std::vector<std::int64_t> m_SnapshotNanoseconds;
    std::int64_t m_nPrepareNanoseconds = 0;
    // Slices per block of the visits' stage: a few on the pool, all of them on the calling thread.
    std::uint32_t m_nSlicesPerBlock = 1;
    std::uint32_t m_nSliceBalls = kSliceBalls;
    // The chosen snapshot block (0: PooledBlockBalls), and the block of this pass.
    std::uint32_t m_nSnapshotBalls = 0;
    std::uint32_t m_nSnapshotBlockBalls = 1;
};
