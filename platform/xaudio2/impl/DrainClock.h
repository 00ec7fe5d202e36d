#pragma once

// A queue of sound that plays out on a clock without being heard: the null output, and the SDL output
// while it has no device. It counts an underrun each time a started queue runs dry after having been
// fed.

#include <cstdint>

namespace xaudio2impl
{

class DrainClock
{
public:
    void Start(std::int64_t nowNs);
    void Stop(std::int64_t nowNs);
    void Write(std::uint64_t bytes, std::int64_t nowNs);
    std::uint64_t Queued(std::int64_t nowNs);
    void Flush() { m_queuedFrames = 0; }

private:
    void Advance(std::int64_t nowNs);

    bool m_started = false;
    bool m_fed = false;
    bool m_starved = false;
    std::int64_t m_lastNs = 0;
    // Frames times 1e9 not yet played out, so that no fraction of a frame is lost between calls.
    std::int64_t m_remainder = 0;
    std::uint64_t m_queuedFrames = 0;
};

} // namespace xaudio2impl
