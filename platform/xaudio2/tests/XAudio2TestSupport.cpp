/*
 * Opens a playback chain for a test on a chosen output, up to a started source voice, and takes it
 * down again. The constructor gives up at the first step that fails. Submit and Queued use the
 * source voice without a check, so a test must see Ok() return true first.
 */
#include "platform/xaudio2/tests/XAudio2TestSupport.h"

namespace xaudio2test
{

WAVEFORMATEX StereoPcm()
{
    // A stereo frame of 16-bit samples takes 4 bytes, so 44100 frames make 176400 bytes a second.
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
}

OpenVoices::OpenVoices(const char* output)
{
    XAudio2SetOutputOverride(output);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &created)))
        return;
    engine = static_cast<IXAudio2*>(created);
    const WAVEFORMATEX format = StereoPcm();
    if (FAILED(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR)) ||
        FAILED(engine->CreateMasteringVoice(&master, 2, 44100, 0, 0, nullptr)) ||
        FAILED(engine->CreateSourceVoice(&source, &format, XAUDIO2_VOICE_NOPITCH, 2.0f, nullptr, nullptr,
                                         nullptr)) ||
        FAILED(engine->StartEngine()) || FAILED(source->Start(0, XAUDIO2_COMMIT_NOW)))
    {
        return;
    }
}

OpenVoices::~OpenVoices()
{
    // The source voice goes before the mastering voice it plays into, and both go before the
    // engine is released.
    if (source)
    {
        source->Stop(0, XAUDIO2_COMMIT_NOW);
        source->FlushSourceBuffers();
        source->DestroyVoice();
    }
    if (engine)
        engine->StopEngine();
    if (master)
        master->DestroyVoice();
    if (engine)
        engine->Release();
    CoUninitialize();
    XAudio2SetOutputOverride("");
}

HRESULT OpenVoices::Submit(const std::vector<std::int16_t>& samples)
{
    XAUDIO2_BUFFER buffer{};
    // Two bytes to a sample: 8 samples, or 4 stereo frames, give 16.
    buffer.AudioBytes = static_cast<UINT32>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const BYTE*>(samples.data());
    return source->SubmitSourceBuffer(&buffer, nullptr);
}

UINT32 OpenVoices::Queued()
{
    XAUDIO2_VOICE_STATE state{};
    source->GetState(&state);
    return state.BuffersQueued;
}

} // namespace xaudio2test
