#pragma once

// Where a source voice's buffers go. Every call comes from the voice under its lock; a sink copies
// what it is given, so the caller may reuse the buffer at once.

#include <cstdint>

namespace xaudio2impl
{

class AudioSink
{
public:
    virtual ~AudioSink() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Write(const std::uint8_t* data, std::uint32_t bytes) = 0;
    // Bytes handed over and not played yet.
    virtual std::uint64_t QueuedBytes() = 0;
    virtual void Flush() = 0;
};

// Bytes per second and per frame of the one format the outputs play: 16-bit stereo at 44100 Hz.
inline constexpr std::uint32_t kOutputRate = 44100;
inline constexpr std::uint32_t kOutputFrameBytes = 4;

} // namespace xaudio2impl
