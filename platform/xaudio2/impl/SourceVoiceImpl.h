#pragma once

#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/impl/AudioSink.h"

#include <deque>
#include <memory>
#include <mutex>

namespace xaudio2impl
{

class XAudio2EngineImpl;

// A source voice of 16-bit stereo 44100 Hz PCM. Its queued buffers are those the sink has not played
// yet, counted from the sizes of the buffers submitted.
class SourceVoiceImpl final : public IXAudio2SourceVoice
{
public:
    SourceVoiceImpl(XAudio2EngineImpl* engine, std::shared_ptr<AudioSink> sink);

    void DestroyVoice() override;
    HRESULT Start(UINT32 Flags, UINT32 OperationSet) override;
    HRESULT Stop(UINT32 Flags, UINT32 OperationSet) override;
    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const XAUDIO2_BUFFER_WMA* pBufferWMA) override;
    HRESULT FlushSourceBuffers() override;
    void GetState(XAUDIO2_VOICE_STATE* pVoiceState) override;

    // The engine stops and starts every voice's sound with itself.
    void SetEngineRunning(bool running);

private:
    ~SourceVoiceImpl() override = default;
    void UpdateSinkRunning();
    void RetirePlayedBuffers();

    XAudio2EngineImpl* m_engine;
    std::mutex m_mutex;
    std::shared_ptr<AudioSink> m_sink;
    bool m_started = false;
    bool m_engineRunning = false;
    bool m_sinkRunning = false;
    std::deque<UINT32> m_pendingSizes;
    UINT64 m_pendingBytes = 0;
    UINT64 m_playedBytes = 0;
};

} // namespace xaudio2impl
