/*
 * Declares the engine object that ties one output to the voices playing into it. Its mutex guards
 * the flags, the sink and the source voice pointer, while the reference count is atomic and needs
 * no lock.
 */
#pragma once

#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/impl/AudioSink.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace xaudio2impl
{

class SourceVoiceImpl;

// The XAudio2 engine object: one mastering voice, which opens the output, and one source voice
// feeding it.
class XAudio2EngineImpl final : public IXAudio2
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(UINT32 Flags, XAUDIO2_PROCESSOR XAudio2Processor) override;
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** ppSourceVoice, const WAVEFORMATEX* pSourceFormat,
                              UINT32 Flags, float MaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                              const XAUDIO2_VOICE_SENDS* pSendList,
                              const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** ppMasteringVoice, UINT32 InputChannels,
                                 UINT32 InputSampleRate, UINT32 Flags, UINT32 DeviceIndex,
                                 const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
    HRESULT StartEngine() override;
    void StopEngine() override;

    // The voices call these from DestroyVoice. Both lock m_mutex, which is not recursive, so they
    // must not be called with it held.
    void ForgetSourceVoice(SourceVoiceImpl* voice);
    void ForgetMasteringVoice();

private:
    // Private, so that the object ends through Release.
    ~XAudio2EngineImpl() override = default;

    // Starts at one, the creator's reference.
    std::atomic<ULONG> m_refs{1};
    std::mutex m_mutex;
    bool m_initialized = false;
    bool m_running = false;
    bool m_hasMasteringVoice = false;
    std::shared_ptr<AudioSink> m_sink;
    // Not owned: the voice deletes itself and has this pointer cleared first. While it is set, a
    // second source voice is refused.
    SourceVoiceImpl* m_sourceVoice = nullptr;
};

} // namespace xaudio2impl
