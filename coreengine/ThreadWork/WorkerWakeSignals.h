#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Wake-up signals of the pool's workers: one is released per queued job, and a worker takes one
// before it looks at the job queue. A worker out of work may poll for a signal for a short while
// before it sleeps, so jobs handed over in quick succession (the physics step's several passes a
// frame) reach it without a trip into the kernel on either side; releasing signals only enters the
// kernel for workers that are asleep. A worker that finds nothing within the poll sleeps, so an
// idle pool uses no processor time.
class CWorkerWakeSignals
{
public:
    CWorkerWakeSignals() = default;
    CWorkerWakeSignals(const CWorkerWakeSignals&) = delete;
    CWorkerWakeSignals& operator=(const CWorkerWakeSignals&) = delete;

    void Release(uint32_t nSignals);
    // Takes one signal: polls for one for up to `poll`, then sleeps until one is released.
    void Acquire(std::chrono::nanoseconds poll);
    // Takes a signal when one is there; never waits.
    bool TryTake();
    // Sleeps until a signal comes for this thread (taken on credit, so none released meanwhile is lost).
    void Sleep();
    // Drops the signals nobody took; only while no thread waits.
    void Discard();
    // Threads that have stopped polling and sleep (or are about to) for want of a signal.
    uint32_t Sleepers() const;

private:
    void WakeSleepers(uint32_t nSleepers);

    // Signals nobody has taken when positive; when negative, minus the number of sleepers owed one.
    std::atomic<int32_t> m_nBalance{0};
    // Carries exactly the signals owed to sleepers: each sleeper takes the one released for it.
    // A mutex and condition variable, not the standard library's counting semaphore: the one our
    // toolchain ships can leave a waiter asleep while its count is positive (it compares against a
    // count read before its spin, and releases onto a positive count wake nobody), which stalled a
    // worker for good with its job queued.
    std::mutex m_SleepLock;
    std::condition_variable m_SleeperWoken;
    uint32_t m_nSleeperSignals = 0; // guarded by m_SleepLock
};
