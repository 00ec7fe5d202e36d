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

// Workers held awake give their processor away this often while they poll: on a machine with more
// runnable threads than processors a pure spin would take the time the caller and the helpers that
// hold slices need; on a quiet machine the call returns at once.
constexpr std::chrono::microseconds kHeldPollRound{5};

// Node-block size of the queues that grow without limit (the queue raises it to its minimum).
constexpr int32_t kUnboundedQueueBlockSize = 8;

unsigned HandleForLog(HANDLE hThread)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hThread));
}

} // namespace

CThreadWorkManager::~CThreadWorkManager()
{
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
    m_nNumThreads.store(nThreads, std::memory_order_release);
    m_bStopping.store(false, std::memory_order_release);

    if (!CreateQueues(count) || !StartWorkers())
    {
        StopThreads();
        return 0;
    }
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

    CWorkerPollBudget poll;
    uint32_t nSeenSliceJob = 0;
    for (;;)
    {
        AwaitWork(poll, nSeenSliceJob);
        if (m_bStopping.load(std::memory_order_acquire))
            break;
        m_SliceTeam.Help(nSeenSliceJob);
        DrainJobQueue();
    }
    DebugLogAt("CThreadWorkManager::ThreadWorkerFunc", __FILE__, __LINE__, "Destroying thread 0x%08X",
               nThreadId);
    return 0;
}

bool CThreadWorkManager::FoundWork(uint32_t nSeenSliceJob)
{
    return m_SliceTeam.HasWorkFor(nSeenSliceJob) || m_WakeSignals.TryTake() ||
           m_bStopping.load(std::memory_order_relaxed);
}

void CThreadWorkManager::AwaitWork(CWorkerPollBudget& poll, uint32_t nSeenSliceJob)
{
    const auto waitStart = std::chrono::steady_clock::now();
    bool bFound = false;
    auto look = [&] { return bFound = FoundWork(nSeenSliceJob); };
    while (!bFound && AreWorkersHeldAwake())
    {
        if (!SpinUntil([&] { return look() || !AreWorkersHeldAwake(); }, kHeldPollRound))
            std::this_thread::yield();
    }
    if (!bFound && !SpinUntil(look, poll.Current()))
        m_WakeSignals.Sleep();
    poll.Learn(std::chrono::steady_clock::now() - waitStart);
}

void CThreadWorkManager::WakeSleepers(uint32_t nWanted)
{
    const uint32_t nSleepers = m_WakeSignals.Sleepers();
    m_WakeSignals.Release(nSleepers < nWanted ? nSleepers : nWanted);
}

void CThreadWorkManager::HoldWorkersAwake()
{
    if (m_nHeldAwake.fetch_add(1, std::memory_order_relaxed) == 0 && IsRunning())
        WakeSleepers(GetNumThreads());
}

void CThreadWorkManager::LetWorkersSleep()
{
    m_nHeldAwake.fetch_sub(1, std::memory_order_relaxed);
}

int CThreadWorkManager::RunSlices(TRangeWorkFunc pfnFunc, uint32_t nSlices, void* pUser)
{
    if (pfnFunc == nullptr)
        return 0;
    if (nSlices < 2 || !IsRunning() || !m_SliceTeam.Open(pfnFunc, nSlices, pUser))
    {
        for (uint32_t k = 0; k < nSlices; ++k)
            pfnFunc(k, k + 1, pUser);
        return 1;
    }
    WakeSleepers(nSlices - 1);
    m_SliceTeam.RunSlices();
    m_SliceTeam.Close();
    return 1;
}

void CThreadWorkManager::StopThreads()
{
    if (!m_phThreads)
        return;
    m_bStopping.store(true, std::memory_order_release);
    JoinWorkers();
    // Nothing is queued any more once shut-down has begun (new jobs run where they are made); what
    // was queued before runs here, so every completion event still fires.
    RunPendingJobsOnCaller();
    m_bRunning.store(false, std::memory_order_release);

    m_phThreads.reset();
    m_pWorkerThreads.reset();
    m_nNumThreads.store(0, std::memory_order_release);
    m_FreeWorkItems.Destroy();
    m_JobQueue.Destroy();
    m_WakeSignals.Discard();
    CloseEventPool();
    m_EventPool.Destroy();
    FreeCountdowns();
    m_Countdowns.Destroy();
    m_pWorkItems.reset();
}

void CThreadWorkManager::JoinWorkers()
{
    const uint32_t nThreads = GetNumThreads();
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
