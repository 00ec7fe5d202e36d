#pragma once

// The process-wide settings and counters behind XAudio2Output.h, shared by the outputs.

#include "platform/xaudio2/XAudio2Output.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace xaudio2impl
{

class OutputControl
{
public:
    static OutputControl& Get();

    // The output name a new mastering voice uses: the override, else RE_AUDIO_OUTPUT, else "sdl".
    std::string OutputSpec();
    void SetOverride(const std::string& outputName);

    std::int64_t NowNanoseconds();
    void SetClock(XAudio2Clock* clock) { m_clock.store(clock); }

    void InjectRemoval() { m_removalInjected.store(true); }
    // True once after each injected removal.
    bool TakeInjectedRemoval() { return m_removalInjected.exchange(false); }

    void SetBudget(std::int64_t buffers) { m_budget.store(buffers); }
    bool BudgetSpent() const { return m_budget.load() == 0; }
    void SpendBudget();

    void SetKind(const std::string& kind);
    void SetDeviceOpen(bool open) { m_deviceOpen.store(open); }
    void CountUnderrun() { ++m_underruns; }
    void CountLoss() { ++m_losses; }
    void CountReopen() { ++m_reopens; }
    void CountRetry() { ++m_retries; }
    void CountSubmit(std::uint64_t bytes);
    XAudio2OutputStatus Status();

private:
    std::mutex m_mutex;
    std::string m_override;
    std::string m_kind;
    std::atomic<XAudio2Clock*> m_clock{nullptr};
    std::atomic<bool> m_removalInjected{false};
    std::atomic<std::int64_t> m_budget{-1};
    std::atomic<bool> m_deviceOpen{false};
    std::atomic<std::uint64_t> m_underruns{0};
    std::atomic<std::uint64_t> m_losses{0};
    std::atomic<std::uint64_t> m_reopens{0};
    std::atomic<std::uint64_t> m_retries{0};
    std::atomic<std::uint64_t> m_buffers{0};
    std::atomic<std::uint64_t> m_bytes{0};
};

} // namespace xaudio2impl
