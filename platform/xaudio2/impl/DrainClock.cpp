/*
 * Turns elapsed time into played frames. Each timed call except Start first advances the queue to
 * the given time, so the count is current before it is changed or read.
 */
#include "platform/xaudio2/impl/DrainClock.h"

#include "platform/xaudio2/impl/AudioSink.h"
#include "platform/xaudio2/impl/OutputControl.h"

#include <algorithm>

namespace xaudio2impl
{

namespace
{
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Longer pauses between calls drain everything anyway; the cap keeps the product in range.
constexpr std::int64_t kLongestStepNs = 1000 * kNanosecondsPerSecond;
} // namespace

// A repeated start keeps the running time base, so no elapsed time is lost.
void DrainClock::Start(std::int64_t nowNs)
{
    if (!m_started)
    {
        m_started = true;
        m_lastNs = nowNs;
        m_remainder = 0;
    }
}

void DrainClock::Stop(std::int64_t nowNs)
{
    Advance(nowNs);
    m_started = false;
}

void DrainClock::Write(std::uint64_t bytes, std::int64_t nowNs)
{
    Advance(nowNs);
    m_queuedFrames += bytes / kOutputFrameBytes;
    m_fed = true;
    m_starved = false;
}

std::uint64_t DrainClock::Queued(std::int64_t nowNs)
{
    Advance(nowNs);
    return m_queuedFrames * kOutputFrameBytes;
}

void DrainClock::Advance(std::int64_t nowNs)
{
    if (!m_started)
        return;
    // A clock that steps backwards counts as no time passed.
    const std::int64_t elapsed = std::clamp<std::int64_t>(nowNs - m_lastNs, 0, kLongestStepNs);
    m_lastNs = nowNs;
    // For example, 1 ms gives 44,100,000,000: 44 frames and a remainder of 100,000,000. Ten such
    // steps play 441 frames, not 440.
    const std::int64_t scaled = elapsed * kOutputRate + m_remainder;
    const auto played = static_cast<std::uint64_t>(scaled / kNanosecondsPerSecond);
    m_remainder = scaled % kNanosecondsPerSecond;
    if (played < m_queuedFrames)
    {
        m_queuedFrames -= played;
        return;
    }
    // Running out exactly on time is no underrun; a dry spell counts once until the next Write.
    const bool ranDry = played > m_queuedFrames;
    m_queuedFrames = 0;
    if (ranDry && m_fed && !m_starved)
    {
        m_starved = true;
        OutputControl::Get().CountUnderrun();
    }
}

} // namespace xaudio2impl
