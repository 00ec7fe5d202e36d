#pragma once

#include "platform/xaudio2/impl/AudioSink.h"

#include <cstdio>
#include <string>

namespace xaudio2impl
{

// Appends every buffer to a WAV file; buffers count as played at once. The header's sizes are
// written when the sink goes away.
class WavFileSink final : public AudioSink
{
public:
    explicit WavFileSink(const std::string& path);
    ~WavFileSink() override;
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    void Start() override {}
    void Stop() override {}
    void Write(const std::uint8_t* data, std::uint32_t bytes) override;
    std::uint64_t QueuedBytes() override { return 0; }
    void Flush() override {}

private:
    std::FILE* m_file = nullptr;
};

} // namespace xaudio2impl
