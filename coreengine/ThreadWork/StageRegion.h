#pragma once

#include "coreengine/ThreadWork/WorkItem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One stage of a list that a stage region runs: nBlocks blocks, block k run as pfnFunc(k, k + 1,
// pUser). Blocks of one stage may run at the same time on different threads; a stage begins only
// once every block of the stage before it has finished.
struct TWorkStage
{
    TRangeWorkFunc pfnFunc = nullptr;
    void* pUser = nullptr;
    uint32_t nBlocks = 0;
};

// A parallel region: one thread (the holder) opens it, and the pool's free workers join it and stay
// in it until the holder closes it, taking blocks of whatever stage is current and spinning briefly
// (pause, then yield) between stages; they never sleep while it is open. Between its stage lists the
// holder does serial work of its own on its thread. The physics update opens one region for all its
// steps, so the hand-over from one stage to the next costs a few shared cache lines instead of a
// wake-up.
//
// Every stage's blocks are dealt out in shares, one per thread of the region, each a run of
// consecutive blocks at the same place in every stage: a thread takes the blocks of its own share
// from its start, and once it has none left helps with the others', taking the last blocks left of
// the share before its own (then of the one before that). The stages of one step mostly walk the same
// records in the same order, so a thread finds the records of its share in its own cache, where the
// previous stage left them, instead of pulling them from another processor's; a helper's blocks lie
// next to its own share, where the threads' records meet anyway, and a share that runs late in every
// stage (the holder's, after its serial work) loses the same blocks to the same helper in every
// stage, which finds them where it left them. Which thread runs a block never changes what the block
// does.
//
// The hand-over costs little because the threads seldom write a line another thread reads. A share
// lives on a line of its own (its tree nodes on the next): a word [stage number : 32 | end : 16 | next
// block : 16] that the first thread to want a block of the share in a new stage sets up (the current stage's
// number and size are in one published word, so anyone can work out the share), and a count of the share's
// finished blocks. The share's thread takes the next block with one fetch-and-add on the word, a helper the
// block before the end with a compare-and-swap that moves the end down; either also tells the thread which
// stage the block belongs to and whether it exists, so a thread that was held up for a while can never take a
// block of a stage that is over; a block counts as finished in its share, whichever thread ran it. The thread
// that finishes a share's last block reports it up a tree of pairs of shares, then pairs of pairs; the first
// of two to arrive at a node stops there, the second goes on, and whoever completes the root publishes the
// next stage of the list with a single store, or marks the list as done, which is what the holder waits for.
// The owner of a share mostly works on its own line, and the end of a stage passes through a few lines
// instead of every thread's. Stage numbers run on across lists and regions, and no thread waits for another
// to leave: the holder closes the region without waiting for the workers to notice.
class CStageRegion
{
public:
    // A stage with more blocks than this is run in groups of consecutive blocks.
    static constexpr uint32_t kMaxRegionBlocks = 0xFF00u;

    CStageRegion();
    CStageRegion(const CStageRegion&) = delete;
    CStageRegion& operator=(const CStageRegion&) = delete;

    // The threads that may work in the region: the holder (thread 0) and workers 1 .. nThreads - 1,
    // one share of every stage each. Only while no stage list runs.
    void SetThreadCount(uint32_t nThreads);
    // Opens the region for the calling thread; false when another thread holds it.
    bool Open();
    // Closes the region the calling thread holds.
    void Close();
    bool IsOpen() const { return m_bOpen.load(std::memory_order_acquire); }
    // The calling thread holds this region.
    bool IsHeldHere() const;

    // What a thread of the region does while the current stage has no block left for it:
    // pfnFunc(pUser) runs one piece of other work when there is some and says whether it ran one.
    struct TIdleWork
    {
        bool (*pfnFunc)(void* pUser) = nullptr;
        void* pUser = nullptr;
    };
    // The holder runs the list on every thread in the region and returns once every block of every
    // stage has finished. Stages without blocks are skipped. A holder that has waited a while for
    // other threads' blocks (they are slow to come round on a busy machine) runs the idle work once
    // per such wait, so work it would otherwise collect after the list is done meanwhile.
    void Run(const TWorkStage* pStages, uint32_t nStages, const TIdleWork& holderIdle);
    // Worker nThread (from 1; SetThreadCount) takes blocks while the region stays open (or until bStop
    // turns true), its own share's first, counting them in nBlocksRun (its own counter, read by other
    // threads). Between stages it runs the idle work, so a job queued while the region is open (one the
    // holder collects after its stages) runs in the holder's serial stretches instead of waiting for
    // the region to close; a worker busy with it takes no block meanwhile, and the others and the
    // holder take the blocks.
    void Serve(uint32_t nThread, const std::atomic<bool>& bStop, std::atomic<uint64_t>& nBlocksRun,
               const TIdleWork& idle);

private:
    // What a thread that holds a block of a stage needs: while a block of the stage is unfinished (or
    // its share's completion is on its way up the tree) the list is not over, so these entries stay.
    struct TStageInfo
    {
        TWorkStage stage;
        // Blocks of the stage per region block (1 unless the stage has more than kMaxRegionBlocks).
        uint32_t nPerBlock = 1;
        uint32_t nRegionBlocks = 0;
    };
    // Levels of the tree that gathers the shares' completions; threads past 2^kMaxLevels share with
    // others. (A share word's next-block field has room past kMaxRegionBlocks for 255 failed takes.)
    static constexpr uint32_t kMaxLevels = 8;
    static constexpr uint32_t kMaxShares = 1u << kMaxLevels;
    // Stages after which the holder sets the shares at rest anew (ResetShares).
    static constexpr uint32_t kResetInterval = 1u << 30;
    // One share on a line of its own, and on the next line the tree nodes whose left-most share it is.
    // The second half to arrive at a node writes it from another processor: on the share's line it would
    // take the share's words away from their owner just as the owner wants them for the next stage.
    struct alignas(64) TShare
    {
        std::atomic<uint64_t> nWord{0};
        // [stage number : 32 | finished blocks of the share : 32].
        std::atomic<uint64_t> nFinished{0};
        // Node L joins the shares [this, this + 2^L) and [this + 2^L, this + 2^(L+1)) and holds the
        // number of the last stage that one of them completed in.
        alignas(64) std::atomic<uint32_t> nNodes[kMaxLevels] = {};
    };
    // Where the thread that has no block of stage nSpent (or none yet, when bSpent is false) stands.
    struct TSweep
    {
        uint32_t nThread = 0;
        bool bSpent = false;
        uint32_t nSpent = 0;
    };

    static constexpr uint64_t Pack(uint32_t nStage, uint32_t nLow) { return (uint64_t{nStage} << 32) | nLow; }
    static uint32_t StageOf(uint64_t nWord) { return static_cast<uint32_t>(nWord >> 32); }
    static uint32_t LowOf(uint64_t nWord) { return static_cast<uint32_t>(nWord); }
    static uint32_t EndOf(uint64_t nWord) { return static_cast<uint32_t>(nWord >> 16) & 0xFFFFu; }
    static uint32_t NextOf(uint64_t nWord) { return static_cast<uint32_t>(nWord) & 0xFFFFu; }
    // Stage numbers wrap: a stage is before another when it is less than half the range behind it.
    static bool IsBefore(uint32_t nStage, uint32_t nOther)
    {
        return static_cast<int32_t>(nStage - nOther) < 0;
    }
    // The first region block of share nShare (up to m_nShares) of a stage of nRegionBlocks.
    uint32_t ShareStart(uint32_t nRegionBlocks, uint32_t nShare) const
    {
        return static_cast<uint32_t>(uint64_t{nRegionBlocks} * nShare / m_nShares);
    }
    // Region blocks of shares [nFirst, nEnd) (clipped to the shares there are).
    uint32_t BlocksIn(uint32_t nRegionBlocks, uint32_t nFirst, uint32_t nEnd) const
    {
        if (nFirst >= m_nShares)
            return 0;
        return ShareStart(nRegionBlocks, nEnd < m_nShares ? nEnd : m_nShares) -
               ShareStart(nRegionBlocks, nFirst);
    }

    // Sets every share at rest as of the last stage that ran; only while no list runs.
    void ResetShares();
    // Takes and runs one block of the current stage, the next of the thread's own share or else the
    // last left of the nearest share before it; false when the stage has no block left for it (then
    // the sweep notes the stage as spent).
    bool RunOneBlock(TSweep& sweep);
    // Takes a block of stage nCurrent ([number : 32 | region blocks : 32]) from share nShare, its next
    // one or (bFromEnd) its last one left, setting the share up for the stage when nobody has yet. The
    // block is the nPlace-th of the share in stage nStageTaken (a later stage than nCurrent's when the
    // share's thread moved on meanwhile).
    bool TakeBlock(uint32_t nShare, uint64_t nCurrent, bool bFromEnd, uint32_t& nStageTaken,
                   uint32_t& nPlace);
    void RunBlock(uint32_t nShare, uint32_t nStage, uint32_t nPlace);
    // Counts a finished block of the stage in its share; true when it was the share's last.
    bool CountFinished(uint32_t nShare, uint32_t nStage, uint32_t nShareBlocks);
    // Reports share nShare of the stage complete up the tree; true when that completed the stage.
    bool CompleteShare(uint32_t nShare, uint32_t nStage, uint32_t nRegionBlocks);
    // The thread that completed stage nStage hands over to the next stage of the list, or ends it.
    void EndStage(uint32_t nStage);

    // [current stage number : 32 | its region blocks : 32].
    alignas(64) std::atomic<uint64_t> m_nCurrent{0};
    // The number of the last list's last stage once every block of the list has finished.
    alignas(64) std::atomic<uint32_t> m_nListEnd{0};
    alignas(64) std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bHeld{false};
    std::unique_ptr<TShare[]> m_pShares;
    uint32_t m_nShares = 1;
    // Written by the holder before it publishes a list, read by threads holding one of its blocks.
    std::vector<TStageInfo> m_Stages;
    uint32_t m_nFirstStage = 0;
    // The holder's own: the number of the next list's first stage.
    uint32_t m_nNextStage = 1;
    // The stage number as of which the holder last set the shares at rest.
    uint32_t m_nResetStage = 0;
};
