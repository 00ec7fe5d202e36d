/*
 * Places the calling thread and the pool's workers on fixed processors. The pool runs a callback
 * in its starting workers, which number and pin themselves through two shared counters while the
 * starter waits on the second.
 */
#include "powder/bench/PinnedPool.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/bench/BenchProcessors.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// Workers of the pool being started that took a processor, and that are pinned to it.
std::atomic<int> gWorkersNumbered{0};
std::atomic<int> gWorkersPinned{0};

void PinStartingWorker(HANDLE* pThreadSlot)
{
    SetThreadFloatingPoint(pThreadSlot);
    const int k = gWorkersNumbered.fetch_add(1) + 1;
    const std::vector<int> processors = AllowedProcessors();
    // With 4 processors, worker 4 wraps to index 0 and shares the caller's processor.
    if (!processors.empty())
        PinThreadTo(pthread_self(), processors[static_cast<std::size_t>(k) % processors.size()]);
    // Raised even when there was no processor to pin to, since the starter waits for this count.
    gWorkersPinned.fetch_add(1);
}

} // namespace

void StartPinnedPool(CThreadWorkManager& pool, int nWorkers)
{
    const std::vector<int> processors = AllowedProcessors();
    if (!processors.empty())
        PinThreadTo(pthread_self(), processors.front());
    if (nWorkers <= 0)
        return;
    gWorkersNumbered = 0;
    gWorkersPinned = 0;
    CThreadWorkManager::SetThreadInitCallback(&PinStartingWorker);
    pool.OverrideProcessorCount(static_cast<uint32_t>(nWorkers + 1));
    pool.Initialize(256);
    // The deadline keeps a worker that never reports from blocking the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (gWorkersPinned.load() < nWorkers && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
}
