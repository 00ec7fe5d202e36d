#pragma once

#include "powder/App/FramePacing.h"

#include <cstdint>

// A pacing clock in nanosecond ticks that only moves when told to, or by a tenth of a millisecond for
// each round of a busy wait; sleeps move it too and are counted.
class CFakePacingClock final : public IPacingClock
{
public:
    static constexpr std::uint64_t kTicksPerMillisecond = 1000000;

    CFakePacingClock() { m_pPrevious = SetPacingClock(this); }
    ~CFakePacingClock() override { SetPacingClock(m_pPrevious); }
    CFakePacingClock(const CFakePacingClock&) = delete;
    CFakePacingClock& operator=(const CFakePacingClock&) = delete;

    std::uint64_t ReadCounter() override { return m_nNow; }
    double GetSecondsPerTick() override { return 1e-9; }
    void PauseHint() override
    {
        ++m_nPauses;
        m_nNow += kTicksPerMillisecond / 10;
    }
    void SleepMilliseconds(DWORD milliseconds) override
    {
        ++m_nSleeps;
        m_nNow += milliseconds * kTicksPerMillisecond;
    }

    void AdvanceMilliseconds(double milliseconds)
    {
        m_nNow += static_cast<std::uint64_t>(milliseconds * static_cast<double>(kTicksPerMillisecond) + 0.5);
    }
    double MillisecondsNow() const
    {
        return static_cast<double>(m_nNow) / static_cast<double>(kTicksPerMillisecond);
    }

    std::uint64_t m_nNow = 1000 * kTicksPerMillisecond;
    int m_nPauses = 0;
    int m_nSleeps = 0;

private:
    IPacingClock* m_pPrevious = nullptr;
};
