#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// Counts down the unfinished shares of one ParallelForWait; the caller polls briefly, then sleeps
// until it reaches zero. Far cheaper than one kernel event per share, which matters because the
// physics step hands its collision pass to the pool several times a frame.
//
// A countdown is reused, never freed, while its pool runs: the worker that finishes the last share
// may still be waking sleepers on it after the caller has returned.
class CShareCountdown
{
public:
    void Start(uint32_t nShares) { m_nLeft.store(nShares, std::memory_order_relaxed); }
    // One share has finished; everything it wrote is visible to the thread that returns from Wait.
    void Arrive();
    void Wait();
    bool IsDone() const { return m_nLeft.load(std::memory_order_acquire) == 0; }

private:
    static constexpr std::chrono::nanoseconds kPoll = std::chrono::microseconds(100);

    std::atomic<uint32_t> m_nLeft{0};
};
