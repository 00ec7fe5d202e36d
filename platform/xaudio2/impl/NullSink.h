#pragma once

#include "platform/xaudio2/impl/AudioSink.h"
#include "platform/xaudio2/impl/DrainClock.h"

namespace xaudio2impl
{

// Nothing is heard: buffers play out on the clock.
class NullSink final : public AudioSink
{
public:
    void Start() override;
    void Stop() override;
    void Write(const std::uint8_t* data, std::uint32_t bytes) override;
    std::uint64_t QueuedBytes() override;
    void Flush() override { m_drain.Flush(); }

private:
    DrainClock m_drain;
};

} // namespace xaudio2impl
