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
// first and then helps with the others'. The stages of one step mostly walk the same records in the
// same order, so a thread finds the records of its share in its own cache, where the previous stage
// left them, instead of pulling them from another processor's. Which thread runs a block never
// changes what the block does.
//
// A share lives in one word, [stage number : 32 | blocks : 16 | next block : 16]. A thread takes a
// block with one fetch-and-add on it, which also tells it which stage the block belongs to and whether
// it exists, so a thread that was held up for a while can never take a block of a stage that is over.
// Finished blocks are counted in a second word; whoever finishes the last block of a stage publishes
// the next stage of the list (its shares, then its number), and the holder returns from Run once the
// count covers the whole list. Stage numbers run on across lists and regions, and no thread waits for
// another to leave: the holder closes the region without waiting for the workers to notice.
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
    // What a thread that finishes a block of a stage needs, read before it counts the block: once
    // the count covers the list the holder may reuse these entries.
    struct TStageInfo
    {
        TWorkStage stage;
        // Blocks of the stage per region block (1 unless the stage has more than kMaxRegionBlocks).
        uint32_t nPerBlock = 1;
        uint32_t nRegionBlocks = 0;
        // The finished-block count once this stage is complete.
        uint64_t nTarget = 0;
        // The stage after it in the list; null for the list's last.
        const TStageInfo* pNext = nullptr;
        uint32_t nNextStage = 0;
    };
    // One share of the current stage, on a line of its own.
    struct alignas(64) TShare
    {
        std::atomic<uint64_t> nWord{0};
    };
    // Where the thread that has no block of stage nSpent (or none yet, when bSpent is false) stands.
    struct TSweep
    {
        uint32_t nThread = 0;
        bool bSpent = false;
        uint32_t nSpent = 0;
    };

    static constexpr uint64_t Pack(uint32_t nStage, uint32_t nBlocks)
    {
        return (uint64_t{nStage} << 32) | (uint64_t{nBlocks} << 16);
    }
    static uint32_t StageOf(uint64_t nWord) { return static_cast<uint32_t>(nWord >> 32); }
    static uint32_t BlocksOf(uint64_t nWord) { return static_cast<uint32_t>(nWord >> 16) & 0xFFFFu; }
    static uint32_t NextOf(uint64_t nWord) { return static_cast<uint32_t>(nWord) & 0xFFFFu; }
    // The first region block of share nShare of a stage of nRegionBlocks.
    uint32_t ShareStart(uint32_t nRegionBlocks, uint32_t nShare) const
    {
        return static_cast<uint32_t>(uint64_t{nRegionBlocks} * nShare / m_nShares);
    }

    // Publishes a stage: its shares, then its number.
    void Publish(uint32_t nStage, const TStageInfo& info);
    // Takes and runs one block of the current stage, the thread's own share first; false when the
    // stage has no block left for it (then the sweep notes the stage as spent).
    bool RunOneBlock(TSweep& sweep);
    // Takes a block of the stage from share nShare; nTaken is the word the fetch-and-add returned.
    bool TakeBlock(uint32_t nShare, uint32_t nStage, uint64_t& nTaken);
    void RunBlock(uint32_t nShare, uint64_t nTaken);

    alignas(64) std::atomic<uint32_t> m_nStage{0};
    alignas(64) std::atomic<uint64_t> m_nFinished{0};
    alignas(64) std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bHeld{false};
    std::unique_ptr<TShare[]> m_pShares;
    uint32_t m_nShares = 1;
    // Written by the holder before it publishes a list, read by threads holding one of its blocks.
    std::vector<TStageInfo> m_Stages;
    uint32_t m_nFirstStage = 0;
    // The holder's own: the number of the next list's first stage, and blocks published so far.
    uint32_t m_nNextStage = 1;
    uint64_t m_nPublished = 0;
};
