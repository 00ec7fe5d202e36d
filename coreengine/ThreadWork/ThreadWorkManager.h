#pragma once

#include "coreengine/ThreadWork/PointerQueue.h"
#include "coreengine/ThreadWork/StageRegion.h"
#include "coreengine/ThreadWork/WorkItem.h"
#include "coreengine/ThreadWork/WorkerWakeSignals.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CWorkerPollBudget;

// Per-thread start routine of the workers; receives the worker's slot in the thread-handle array,
// which already holds that worker's own handle.
using TThreadInitCallback = void (*)(HANDLE* pThreadSlot);

// Runs short jobs of other subsystems on a fixed set of worker threads, one per logical processor
// except the one left to the main thread. Jobs wait in a bounded set of work-item slots; when every
// slot is taken a job runs on the calling thread instead, so a job is never lost and its completion
// event always fires.
//
// Any thread may queue jobs and use events. Initialize, StopThreads and Shutdown run on one thread
// while no other thread uses the pool.
class CThreadWorkManager
{
public:
    CThreadWorkManager() = default;
    ~CThreadWorkManager();
    CThreadWorkManager(const CThreadWorkManager&) = delete;
    CThreadWorkManager& operator=(const CThreadWorkManager&) = delete;

    // Shared by every pool; must be set before Initialize to reach every worker.
    static void SetThreadInitCallback(TThreadInitCallback pfnCallback);
    static TThreadInitCallback GetThreadInitCallback();

    // Makes Initialize plan for this many logical processors instead of asking the system (0 asks).
    void OverrideProcessorCount(uint32_t nProcessors);

    // Starts the workers with `count` work-item slots; a running pool is stopped first. 1 on success.
    int Initialize(uint32_t count);

    // Queues a plain job. 0 when the pool is not running or the function is null; otherwise the job
    // has been queued, or has run on the calling thread because every slot was taken.
    int AddWork(TWorkFunc pfnFunc, void* pUser, HANDLE hDoneEvent);

    // Runs a plain job on the pool and waits for it. 0 when the pool is not running or the function
    // is null.
    int RunAndWait(TWorkFunc pfnFunc, void* pUser);

    // Splits [0, nTotal) over the workers. With bWait the caller takes the first share itself, then
    // queued jobs while its shares are unfinished, and returns once every share has run. Shares that
    // cannot be queued run on the caller.
    int ParallelFor(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser, int bWait);
    int ParallelForAsync(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser);
    int ParallelForWait(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser);

    // Runs slices 0 .. nSlices - 1 of a job, each as pfnFunc(k, k + 1, pUser), on the calling thread
    // and on every worker that is free to help, and returns once all have run: a one-stage list
    // (RunStages). 0 when the function is null.
    int RunSlices(TRangeWorkFunc pfnFunc, uint32_t nSlices, void* pUser);

    // The stage region (StageRegion.h). EnterRegion opens it for the calling thread: the free
    // workers join and stay, spinning between stages, until LeaveRegion, so a caller that hands work
    // over many times in a row (the physics update's stages) finds them ready. False when the pool
    // does not run or another thread holds the region.
    bool EnterRegion();
    void LeaveRegion();
    // Runs the stages in order, each on every thread of the region the caller holds (or of a region
    // opened for this call alone), a stage beginning once every block of the one before has
    // finished. Outside a region, or while another thread holds it, every block runs here in order.
    void RunStages(const TWorkStage* pStages, uint32_t nStages);
    // Blocks of stages (and slices) that workers ran; the rest ran on the callers.
    uint64_t GetSlicesRunByWorkers() const;
    bool IsRegionOpen() const { return m_Region.IsOpen(); }

    // A job the caller waits for later (FinishJob), run as pfnFunc(0, 1, pUser). Until then it is
    // queued like any other; FinishJob runs it on the caller when no worker has taken it yet (a worker
    // that sleeps or has no core of its own can take longer to start than the job takes) and waits
    // for it otherwise. Null when the pool does not run or has no room: then nothing ran, and the
    // caller runs the job itself.
    CShareCountdown* StartJob(TRangeWorkFunc pfnFunc, void* pUser);
    // Returns once the started job has run; what it wrote is visible to the caller. Null is ignored.
    void FinishJob(CShareCountdown* pJob);

    // A manual-reset completion event, non-signalled; null when the pool is not running.
    HANDLE AcquireEvent();
    // Gives an event back for reuse (closes it when the pool has stopped); null is ignored.
    void ReleaseEvent(HANDLE hEvent);
    // Waits without time-out on each event in order. 0 when the pool is not running or nothing is given.
    int WaitForEvents(uint32_t nCount, const HANDLE* phEvents);
    // Puts an event back to non-signalled before it serves another job.
    void ResetWorkEvent(HANDLE hEvent);
    void SetWorkEvent(HANDLE hEvent);

    // Copies the item into a free slot and queues it. 0 when no slot is free (nothing queued).
    int QueueWorkItem(const TWorkItem& item);
    // Runs a queued slot's job, sets its event, then frees the slot.
    void RunWorkItem(TWorkItem* pSlot);

    // Stops and joins the workers; jobs still queued run on the calling thread, so their events fire.
    void StopThreads();
    // StopThreads, then releases whatever a failed Initialize left. 1 when the job queue still existed.
    int Shutdown();

    bool IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    uint32_t GetNumThreads() const { return m_nNumThreads.load(std::memory_order_acquire); }
    // Workers asleep for want of work. A worker out of work polls for new work for a moment at
    // most, then sleeps: an idle pool uses no processor time.
    uint32_t GetSleepingWorkers() const { return m_WakeSignals.Sleepers(); }

private:
    struct TShareLayout;

    unsigned ThreadWorkerFunc(HANDLE* pThreadSlot);
    // Returns when a wake signal was taken, the stage region is open, or the pool stops.
    void AwaitWork(CWorkerPollBudget& poll);
    bool FoundWork();
    void WakeSleepers(uint32_t nWanted);
    bool CreateQueues(uint32_t count);
    bool StartWorkers();
    void JoinWorkers();
    // Queues without waking a worker; the caller wakes them.
    bool EnqueueWorkItem(const TWorkItem& item);
    void DrainJobQueue();
    // Runs the oldest queued job when there is one (not once shut-down has begun); whether it ran one.
    bool RunOneQueuedJob();
    // The same for the region's holder, which must not be held up by a long job of another part of
    // the game: only a share or a started job (short by contract, run by their callers when no worker
    // takes them) runs; anything else goes back to the queue.
    bool RunOneQueuedShare();
    CStageRegion::TIdleWork WorkerIdleWork();
    CStageRegion::TIdleWork HolderIdleWork();
    void HelpUntilDone(const CShareCountdown& countdown);
    void RunPendingJobsOnCaller();
    void RunOnCaller(const TWorkItem& item);
    void CloseEventPool();
    void RunShares(const TShareLayout& layout);
    CShareCountdown* AcquireCountdown();
    void ReleaseCountdown(CShareCountdown* pCountdown);
    void FreeCountdowns();

    std::atomic<uint32_t> m_nNumThreads{0};
    std::unique_ptr<HANDLE[]> m_phThreads;
    // One signal per queued job reaches one polling or sleeping worker. The pool's own signalling
    // stays off the kernel-object layer: a handle lookup, an object lock and a waiter list cost more
    // per wake-up.
    CWorkerWakeSignals m_WakeSignals;
    // Set when shut-down begins: workers leave, and new jobs run where they are made.
    std::atomic<bool> m_bStopping{false};
    std::unique_ptr<TWorkItem[]> m_pWorkItems;
    CPointerQueue m_JobQueue;
    CPointerQueue m_FreeWorkItems;
    CPointerQueue m_EventPool;
    CPointerQueue m_Countdowns; // spare countdowns of ParallelForWait
    CStageRegion m_Region;
    // Per worker, on a line of its own: blocks of the region it ran.
    struct alignas(64) TWorkerBlocks
    {
        std::atomic<uint64_t> nRun{0};
    };
    std::unique_ptr<TWorkerBlocks[]> m_pWorkerBlocks;

    std::unique_ptr<std::thread[]> m_pWorkerThreads;
    std::atomic<bool> m_bRunning{false};
    uint32_t m_nProcessorOverride = 0;
};

// The game's one pool.
CThreadWorkManager& GetThreadWorkManager();

// 1 unless a zero-time wait on the event times out; the event's state is not changed.
int IsEventSignaled(HANDLE hEvent);
