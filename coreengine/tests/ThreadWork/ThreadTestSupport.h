#pragma once

#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace threadwork_test
{

// Every wait in these tests gives up after this long, so a fault shows as a failure, not a hang.
inline constexpr std::chrono::seconds kPatience{20};

// Polls `done` until it holds or the patience runs out; returns whether it held.
template <typename Pred> bool WaitUntil(Pred done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Holds jobs back until the test opens it; opens itself when destroyed, so a failing test never
// leaves a worker blocked.
class CGate
{
public:
    ~CGate() { Open(); }
    void Open() { m_bOpen.store(true); }
    // Returns false when the gate stayed shut past the patience.
    bool Pass() const
    {
        return WaitUntil([this] { return m_bOpen.load(); });
    }

private:
    std::atomic<bool> m_bOpen{false};
};

// A pool planned for a given processor count, shut down with the test.
class CTestPool
{
public:
    CTestPool(uint32_t nProcessors, uint32_t nSlots)
    {
        m_Pool.OverrideProcessorCount(nProcessors);
        m_bStarted = m_Pool.Initialize(nSlots) == 1;
    }
    ~CTestPool() { m_Pool.Shutdown(); }
    CTestPool(const CTestPool&) = delete;
    CTestPool& operator=(const CTestPool&) = delete;

    bool Started() const { return m_bStarted; }
    CThreadWorkManager& operator*() { return m_Pool; }
    CThreadWorkManager* operator->() { return &m_Pool; }

private:
    CThreadWorkManager m_Pool;
    bool m_bStarted = false;
};

// Declared after everything the pool's jobs use: when the test leaves, even early through a failed
// assertion, it lets held-back jobs go and stops the pool before any of that goes away.
class COpenAndStop
{
public:
    COpenAndStop(CGate& gate, CTestPool& pool) : m_Gate(gate), m_Pool(pool) {}
    ~COpenAndStop()
    {
        m_Gate.Open();
        m_Pool->StopThreads();
    }
    COpenAndStop(const COpenAndStop&) = delete;
    COpenAndStop& operator=(const COpenAndStop&) = delete;

private:
    CGate& m_Gate;
    CTestPool& m_Pool;
};

} // namespace threadwork_test
