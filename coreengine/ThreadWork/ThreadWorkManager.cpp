/*
 * Brings the worker pool up and down and runs the loop of its threads. Initialize settles the
 * thread count, builds the queues and starts the workers; each then cycles through AwaitWork, the
 * stage region and the job queue until m_bStopping is set. RunStages hands blocks to the region
 * from the calling side, or runs them itself when the region is not to be had. StopThreads undoes
 * Initialize in a fixed order and is also its rollback when start-up fails.
 */
#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/ThreadWork/ProcessorCount.h"
#include "coreengine/ThreadWork/SpinWait.h"
#include "coreengine/ThreadWork/WorkerPollBudget.h"

#include <chrono>
#include <cstdint>
#include <system_error>

namespace
{

std::atomic<TThreadInitCallback> gThreadInitCallback{nullptr};

// Node-block size of the queues that grow without limit (the queue raises it to its minimum).
constexpr int32_t kUnboundedQueueBlockSize = 8;

unsigned HandleForLog(HANDLE hThread)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hThread));
}

} // namespace

CThreadWorkManager::~CThreadWorkManager()
{
    // The workers must be joined before the members go: destroying a std::thread that is still
    // joinable ends the process.
    Shutdown();
}

CThreadWorkManager& GetThreadWorkManager()
{
    static CThreadWorkManager manager;
    return manager;
}

void CThreadWorkManager::SetThreadInitCallback(TThreadInitCallback pfnCallback)
{
    gThreadInitCallback.store(pfnCallback, std::memory_order_release);
}

TThreadInitCallback CThreadWorkManager::GetThreadInitCallback()
{
    return gThreadInitCallback.load(std::memory_order_acquire);
}

void CThreadWorkManager::OverrideProcessorCount(uint32_t nProcessors)
{
    m_nProcessorOverride = nProcessors;
}

int CThreadWorkManager::Initialize(uint32_t count)
{
    if (m_phThreads)
        StopThreads();

    const uint32_t nProcessors =
        m_nProcessorOverride != 0 ? m_nProcessorOverride : GetLogicalProcessorCount();
    if (nProcessors == 0)
        return 0;
    const uint32_t nThreads = WorkerCountForProcessors(nProcessors);
    DebugLogAt("CThreadWorkManager::Initialize", __FILE__, __LINE__, "Using %d hardware threads.",
               static_cast<int>(nThreads));

    // The thread array goes first: its presence is what StopThreads undoes, so any later failure
    // can be rolled back by it.
    m_phThreads = std::make_unique<HANDLE[]>(nThreads);
    m_pWorkerThreads = std::make_unique<std::thread[]>(nThreads);
    m_pWorkerBlocks = std::make_unique<TWorkerBlocks[]>(nThreads);
    m_nNumThreads.store(nThreads, std::memory_order_release);
    // Cleared before the workers start; one that still read true would leave its loop at the first
    // check.
    m_bStopping.store(false, std::memory_order_release);

    // The extra one is the region's holder, so 7 workers make a region of 8 threads.
    m_Region.SetThreadCount(nThreads + 1);
    if (!CreateQueues(count) || !StartWorkers())
    {
        StopThreads();
        return 0;
    }
    // Set last, so AddWork and AcquireEvent refuse callers until the queues and all workers exist.
    m_bRunning.store(true, std::memory_order_release);
    DebugLogAt("CThreadWorkManager::Initialize", __FILE__, __LINE__, "Created %d threads",
               static_cast<int>(nThreads));
    return 1;
}

bool CThreadWorkManager::CreateQueues(uint32_t count)
{
    // A bounded queue holds one entry fewer than its node limit: count + 1 nodes hold every slot.
    const auto nSlotNodes = static_cast<int32_t>(count + 1);
    if (!m_FreeWorkItems.Create(nSlotNodes, nSlotNodes))
        return false;
    m_pWorkItems = std::make_unique<TWorkItem[]>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!m_FreeWorkItems.Add(&m_pWorkItems[i]))
            return false;
    }
    // Each entry of the job queue is a slot taken from m_FreeWorkItems, so at most count jobs wait
    // although the queue has no limit of its own.
    return m_JobQueue.Create(kUnboundedQueueBlockSize, 0) &&
           m_EventPool.Create(kUnboundedQueueBlockSize, 0) &&
           m_Countdowns.Create(kUnboundedQueueBlockSize, 0);
}

bool CThreadWorkManager::StartWorkers()
{
    const uint32_t nThreads = GetNumThreads();
    for (uint32_t i = 0; i < nThreads; ++i)
    {
        // The worker's handle is in its slot before the worker runs: it reads it for its log lines.
        HANDLE* pSlot = &m_phThreads[i];
        *pSlot = &m_pWorkerThreads[i];
        // std::thread reports failure by throwing. Returning false lets Initialize roll back; the
        // threads from this index on are not joinable, and JoinWorkers skips them.
        try
        {
            m_pWorkerThreads[i] = std::thread(&CThreadWorkManager::ThreadWorkerFunc, this, pSlot);
        }
        catch (const std::system_error&)
        {
            *pSlot = nullptr;
            return false;
        }
    }
    return true;
}

unsigned CThreadWorkManager::ThreadWorkerFunc(HANDLE* pThreadSlot)
{
    if (TThreadInitCallback pfnInit = gThreadInitCallback.load(std::memory_order_acquire))
        pfnInit(pThreadSlot);
    const unsigned nThreadId = HandleForLog(*pThreadSlot);
    DebugLogAt("CThreadWorkManager::ThreadWorkerFunc", __FILE__, __LINE__, "Starting thread 0x%08X",
               nThreadId);

    // The holder is the region's thread 0.
    const auto nWorker = static_cast<uint32_t>(pThreadSlot - m_phThreads.get());
    std::atomic<uint64_t>& nBlocksRun = m_pWorkerBlocks[nWorker].nRun;
    CWorkerPollBudget poll;
    // Jobs queued while the region is open run between its stages.
    const CStageRegion::TIdleWork idleWork = WorkerIdleWork();
    // One drain may run several jobs, so another worker can take a signal whose job is already
    // gone. It then finds nothing to run and waits again, which is harmless.
    for (;;)
    {
        AwaitWork(poll);
        if (m_bStopping.load(std::memory_order_acquire))
            break;
        if (m_Region.IsOpen())
            m_Region.Serve(nWorker + 1, m_bStopping, nBlocksRun, idleWork);
        DrainJobQueue();
    }
    DebugLogAt("CThreadWorkManager::ThreadWorkerFunc", __FILE__, __LINE__, "Destroying thread 0x%08X",
               nThreadId);
    return 0;
}

bool CThreadWorkManager::FoundWork()
{
    // The order matters: TryTake uses up a signal, so an open region is tested first and leaves
    // the signal for a queued job. The relaxed read is enough because the worker loop reads
    // m_bStopping again with acquire.
    return m_Region.IsOpen() || m_WakeSignals.TryTake() || m_bStopping.load(std::memory_order_relaxed);
}

void CThreadWorkManager::AwaitWork(CWorkerPollBudget& poll)
{
    const auto waitStart = std::chrono::steady_clock::now();
    if (!SpinUntil([this] { return FoundWork(); }, poll.Current()))
        m_WakeSignals.Sleep();
    // The measured time includes any sleep, so poll is told the whole gap before work arrived.
    poll.Learn(std::chrono::steady_clock::now() - waitStart);
}

void CThreadWorkManager::WakeSleepers(uint32_t nWanted)
{
    const uint32_t nSleepers = m_WakeSignals.Sleepers();
    // Polling workers notice an open region by themselves, so only sleepers need a signal. With 7
    // wanted and 3 asleep 3 are released; the other 4 would stay behind and wake workers for
    // nothing.
    m_WakeSignals.Release(nSleepers < nWanted ? nSleepers : nWanted);
}

bool CThreadWorkManager::EnterRegion()
{
    if (!IsRunning() || !m_Region.Open())
        return false;
    // Woken only after Open has succeeded, so that a worker finds the region open when it looks.
    WakeSleepers(GetNumThreads());
    return true;
}

void CThreadWorkManager::LeaveRegion()
{
    // A thread that does not hold the region must not close it under the one that does.
    if (m_Region.IsHeldHere())
        m_Region.Close();
}

CStageRegion::TIdleWork CThreadWorkManager::WorkerIdleWork()
{
    return {[](void* pPool) { return static_cast<CThreadWorkManager*>(pPool)->RunOneQueuedJob(); }, this};
}

CStageRegion::TIdleWork CThreadWorkManager::HolderIdleWork()
{
    return {[](void* pPool) { return static_cast<CThreadWorkManager*>(pPool)->RunOneQueuedShare(); }, this};
}

void CThreadWorkManager::RunStages(const TWorkStage* pStages, uint32_t nStages)
{
    // A region the caller already holds is used as it is and stays open afterwards; closing it is
    // left to the caller's own LeaveRegion.
    if (m_Region.IsHeldHere())
    {
        m_Region.Run(pStages, nStages, HolderIdleWork());
        return;
    }
    uint32_t nBlocks = 0;
    // Stages without a function count as empty: one with 8 blocks but no function plus one with a
    // single real block gives 1, and the workers are not called.
    for (uint32_t i = 0; i < nStages; ++i)
        nBlocks += pStages[i].pfnFunc ? pStages[i].nBlocks : 0;
    // A single block gains nothing from the workers.
    if (nBlocks > 1 && EnterRegion())
    {
        m_Region.Run(pStages, nStages, HolderIdleWork());
        LeaveRegion();
        return;
    }
    // Finishing each stage before the next one starts keeps the order that the region guarantees.
    for (uint32_t i = 0; i < nStages; ++i)
    {
        const TWorkStage& stage = pStages[i];
        for (uint32_t k = 0; stage.pfnFunc && k < stage.nBlocks; ++k)
            stage.pfnFunc(k, k + 1, stage.pUser);
    }
}

int CThreadWorkManager::RunSlices(TRangeWorkFunc pfnFunc, uint32_t nSlices, void* pUser)
{
    if (pfnFunc == nullptr)
        return 0;
    const TWorkStage stage{pfnFunc, pUser, nSlices};
    RunStages(&stage, 1);
    return 1;
}

uint64_t CThreadWorkManager::GetSlicesRunByWorkers() const
{
    uint64_t nRun = 0;
    // The thread count is 0 after StopThreads, so the sum is then 0 as well. While workers run,
    // the relaxed reads give a momentary figure.
    for (uint32_t i = 0; m_pWorkerBlocks && i < GetNumThreads(); ++i)
        nRun += m_pWorkerBlocks[i].nRun.load(std::memory_order_relaxed);
    return nRun;
}

void CThreadWorkManager::StopThreads()
{
    if (!m_phThreads)
        return;
    // Must come before the wake-up in JoinWorkers; a worker woken earlier could see no reason to
    // leave and go back to sleep, and the join would hang.
    m_bStopping.store(true, std::memory_order_release);
    JoinWorkers();
    // Nothing is queued any more once shut-down has begun (new jobs run where they are made); what
    // was queued before runs here, so every completion event still fires.
    RunPendingJobsOnCaller();
    // Stays true while the pending jobs run: a job that calls AddWork then has its new job run in
    // place, whereas a stopped pool would refuse it with 0.
    m_bRunning.store(false, std::memory_order_release);

    m_phThreads.reset();
    m_pWorkerThreads.reset();
    m_nNumThreads.store(0, std::memory_order_release);
    m_FreeWorkItems.Destroy();
    m_JobQueue.Destroy();
    // Signals left over from jobs that are gone would wake the workers of a later Initialize for
    // nothing.
    m_WakeSignals.Discard();
    // The queue holds bare pointers, so the events are closed before it is destroyed; the
    // countdowns below follow the same order.
    CloseEventPool();
    m_EventPool.Destroy();
    FreeCountdowns();
    m_Countdowns.Destroy();
    m_pWorkItems.reset();
}

void CThreadWorkManager::JoinWorkers()
{
    const uint32_t nThreads = GetNumThreads();
    // One signal for each worker, so that none stays asleep and blocks the join.
    m_WakeSignals.Release(nThreads);
    for (uint32_t i = 0; i < nThreads; ++i)
    {
        if (m_pWorkerThreads[i].joinable())
            m_pWorkerThreads[i].join();
        m_phThreads[i] = nullptr;
    }
}

void CThreadWorkManager::RunPendingJobsOnCaller()
{
    // RunWorkItem gives the slot back to m_FreeWorkItems, so this has to finish before StopThreads
    // destroys that queue.
    while (void* pSlot = m_JobQueue.Remove())
        RunWorkItem(static_cast<TWorkItem*>(pSlot));
}

void CThreadWorkManager::CloseEventPool()
{
    while (void* hEvent = m_EventPool.Remove())
        CloseHandle(hEvent);
}

int CThreadWorkManager::Shutdown()
{
    StopThreads();
    m_EventPool.Destroy();
    m_Countdowns.Destroy();
    m_FreeWorkItems.Destroy();
    return m_JobQueue.Destroy();
}
