#pragma once

#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/XAudio2Output.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace xaudio2test
{

class ManualClock : public XAudio2Clock
{
public:
    std::int64_t NowNanoseconds() override { return m_now.load(); }
    void Advance(std::int64_t ns) { m_now += ns; }

private:
    std::atomic<std::int64_t> m_now{5'000'000'000};
};

// The engine, a mastering voice and a started 16-bit stereo source voice on the output given, in the
// order the audio engine makes them; everything is released in reverse at the end.
class OpenVoices
{
public:
    explicit OpenVoices(const char* output);
    ~OpenVoices();
    OpenVoices(const OpenVoices&) = delete;
    OpenVoices& operator=(const OpenVoices&) = delete;

    bool Ok() const { return source != nullptr; }
    HRESULT Submit(const std::vector<std::int16_t>& samples);
    UINT32 Queued();

    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
    IXAudio2SourceVoice* source = nullptr;
};

WAVEFORMATEX StereoPcm();

} // namespace xaudio2test
