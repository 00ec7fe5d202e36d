/*
 * Holds the one process-wide object behind the public XAudio2 output functions, which forward to
 * it. A mutex guards the strings, while counters, clock and budget are atomics that can be used
 * without it.
 */
#include "platform/xaudio2/impl/OutputControl.h"

#include <chrono>
#include <cstdlib>

namespace xaudio2impl
{

OutputControl& OutputControl::Get()
{
    static OutputControl control;
    return control;
}

std::string OutputControl::OutputSpec()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_override.empty())
            return m_override;
    }
    // A variable that is set but empty counts as unset.
    const char* env = std::getenv("RE_AUDIO_OUTPUT");
    return env && *env ? std::string(env) : std::string("sdl");
}

void OutputControl::SetOverride(const std::string& outputName)
{
    std::lock_guard lock(m_mutex);
    m_override = outputName;
}

std::int64_t OutputControl::NowNanoseconds()
{
    // Loads the pointer once, so a concurrent SetClock can't turn it null between the test and the
    // call.
    if (XAudio2Clock* clock = m_clock.load())
        return clock->NowNanoseconds();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OutputControl::SpendBudget()
{
    std::int64_t budget = m_budget.load();
    // A failed exchange reloads budget, so the test runs again on the fresh value. Stopping at 0
    // matters: one step further would give -1, which means no limit.
    while (budget > 0 && !m_budget.compare_exchange_weak(budget, budget - 1))
    {
    }
}

void OutputControl::SetKind(const std::string& kind)
{
    std::lock_guard lock(m_mutex);
    m_kind = kind;
}

void OutputControl::CountSubmit(std::uint64_t bytes)
{
    ++m_buffers;
    m_bytes += bytes;
}

// The counters are read one by one, so a snapshot taken during playback may mix slightly different
// moments.
XAudio2OutputStatus OutputControl::Status()
{
    XAudio2OutputStatus status;
    {
        std::lock_guard lock(m_mutex);
        status.kind = m_kind;
    }
    status.deviceOpen = m_deviceOpen.load();
    status.underruns = m_underruns.load();
    status.deviceLosses = m_losses.load();
    status.deviceReopens = m_reopens.load();
    status.deviceRetries = m_retries.load();
    status.buffersSubmitted = m_buffers.load();
    status.bytesSubmitted = m_bytes.load();
    return status;
}

} // namespace xaudio2impl

void XAudio2SetOutputOverride(const std::string& outputName)
{
    xaudio2impl::OutputControl::Get().SetOverride(outputName);
}

void XAudio2SetClockForTests(XAudio2Clock* clock)
{
    xaudio2impl::OutputControl::Get().SetClock(clock);
}

void XAudio2InjectDeviceRemoval()
{
    xaudio2impl::OutputControl::Get().InjectRemoval();
}

void XAudio2SetBufferBudget(std::int64_t buffers)
{
    // 0 blocks at once, while every negative count becomes the -1 that stands for no limit.
    xaudio2impl::OutputControl::Get().SetBudget(buffers < 0 ? -1 : buffers);
}

XAudio2OutputStatus XAudio2GetOutputStatus()
{
    return xaudio2impl::OutputControl::Get().Status();
}
