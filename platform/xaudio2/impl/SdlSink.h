#pragma once

#include "platform/xaudio2/impl/AudioSink.h"
#include "platform/xaudio2/impl/DrainClock.h"

#include <cstdint>

namespace xaudio2impl
{

// The default SDL2 audio device, fed by SDL_QueueAudio. Without a device (none could be opened, or it
// was unplugged) the sound drains on the clock in silence while the default device is tried again,
// 250 ms after the loss and then twice as long after each failed try (at most 8 s), so voices keep
// finishing and sound comes back soon after a device appears.
class SdlSink final : public AudioSink
{
public:
    SdlSink();
    ~SdlSink() override;
    SdlSink(const SdlSink&) = delete;
    SdlSink& operator=(const SdlSink&) = delete;

    void Start() override;
    void Stop() override;
    void Write(const std::uint8_t* data, std::uint32_t bytes) override;
    std::uint64_t QueuedBytes() override;
    void Flush() override;

private:
    void CheckDevice();
    bool TryOpen();
    void LoseDevice();
    void NoteQueueLevel(std::uint32_t queued);

    std::uint32_t m_device = 0;
    bool m_subsystemUp = false;
    bool m_started = false;
    bool m_fed = false;
    bool m_starved = false;
    std::int64_t m_nextRetryNs = 0;
    std::int64_t m_retryIntervalNs = 250'000'000;
    DrainClock m_drain;
};

} // namespace xaudio2impl
