// The sound source's libFuzzer target; seeds: re-audioseeds writes them (FOLDER/ogg).
#include "coreengine/fuzz/SoundSourceFuzz.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/SoundSource.h"

#include <cstdlib>

namespace
{

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// One engine for the whole run: mixing into a mixer directly, no output involved.
AudMixer* SharedMixer()
{
    static AudMixer* mixer = []
    {
        AudInitialize(nullptr);
        const AudFormat format{44100, 16, 2};
        return AudMixerCreate(&format, 512);
    }();
    return mixer;
}

} // namespace

int SoundSourceFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CMySoundSource source;
    const int loaded = source.LoadOggFromMemory(data, size, "fuzz input");
    Require(loaded == (source.HasSound() ? 1 : 0));
    if (!loaded)
    {
        Require(source.m_nLengthFrames == 0 && source.m_fLengthSeconds == 0.0f);
        return 0;
    }
    Require(source.m_nSampleRate > 0 && (source.m_nChannels == 1 || source.m_nChannels == 2));
    Require(source.m_nBitsPerSample == 16 && source.m_nLengthFrames > 0);
    Require(source.m_fLengthSeconds > 0.0f);
    // Play a little of it: a voice straight on the mixer, a few mixes.
    AudMixer* mixer = SharedMixer();
    AudHandle* handle = AudHandleCreate(mixer, source.m_pSound, nullptr, nullptr, nullptr);
    Require(handle != nullptr);
    AudHandlePlay(handle);
    std::int16_t out[512 * 2];
    for (int i = 0; i < 4; ++i)
        AudMixerMix(mixer, out);
    AudHandleDestroy(handle);
    AudMixerDispatch(mixer);
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SoundSourceFuzzOne(data, size);
}
#endif
