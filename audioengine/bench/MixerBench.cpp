// The mixer against OpenAL Soft's loopback device and SDL_MixAudioFormat on the same voices: ns per
// voice-frame of 512-frame mixes at 32, 64 and 250 voices. The three run one after another for each
// voice count; repeat the program to see the spread on a busy machine.
//
// What each does: our mixer steps through the source without interpolation (pitch and rate) and pans;
// OpenAL Soft resamples (its default resampler) and pans; SDL_MixAudioFormat only adds a block that
// is already at the output rate (it cannot resample), so its figure is a floor for adding alone.

#include "audioengine/AudioEngine.h"
#include "audioengine/bench/BenchVoices.h"
#include "platform/xaudio2/bench/SdlMixComparator.h"

#include <benchmark/benchmark.h>

#if RE_HAVE_OPENAL
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

#include <cmath>
#include <vector>

namespace
{

using namespace audbench;

// Turns the measured time into two figures that can be compared across the mixers. Each benchmark
// calls it after its loop with the number of voices that one iteration mixes.
void SetVoiceFrameCounters(benchmark::State& state, int voices)
{
    const double voiceFrames = static_cast<double>(voices) * kMixFrames;
    // The rate flag multiplies by the iterations and divides by the time, and the inversion makes
    // this time per unit. For 32 voices an iteration is 32 * 512 = 16384 voice-frames, so a mix of
    // 163.84 us reads as 10 ns. The second counter works alike: its 512 / 44100 / 100 is a
    // hundredth of a block's playing time, so a mix of 1.161 ms reads as 10 percent.
    state.counters["ns_per_voice_frame"] = benchmark::Counter(
        voiceFrames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Share of one core a real-time mix of this many voices takes (a 512-frame block every 11.6 ms).
    state.counters["core_share_percent"] =
        benchmark::Counter(kMixFrames / 44100.0 / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Drives a mixer directly, with no manager or device around it, so the loop times nothing but the
// mix call. Voices are set up before the loop and removed after it.
void BM_EngineMixer(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    AudInitialize(nullptr);
    const AudFormat output{44100, 16, 2};
    AudMixer* mixer = AudMixerCreate(&output, kMixFrames);
    std::vector<AudSound*> sounds;
    std::vector<AudHandle*> handles;
    for (const BenchVoice& voice : BenchVoices(count))
    {
        // The size is given in bytes, hence two per sample, while the voice's own vector counts
        // samples of all channels.
        AudMemory* block =
            AudMemoryCreate(voice.samples->data(), static_cast<std::int32_t>(voice.samples->size() * 2));
        const AudFormat format{voice.rate, 16, voice.channels};
        AudSound* sound = AudSoundCreate(block, &format);
        AudMemoryRelease(block);
        AudSampleSource* loop = nullptr;
        AudHandle* handle = AudHandleCreate(mixer, sound, nullptr, nullptr, &loop);
        AudSampleSourceRelease(loop);
        AudHandleSetParam(handle, kAudParamPitch, voice.pitch);
        AudHandleSetParam(handle, kAudParamPan, voice.pan);
        AudHandlePlay(handle);
        sounds.push_back(sound);
        handles.push_back(handle);
    }
    // One interleaved stereo block, 512 frames * 2 channels, reused by every iteration.
    std::vector<std::int16_t> out(kMixFrames * 2);
    for (auto _ : state)
    {
        AudMixerMix(mixer, out.data());
        // Makes the output count as used, so that the compiler cannot discard work whose result is
        // never read.
        benchmark::DoNotOptimize(out.data());
    }
    SetVoiceFrameCounters(state, count);
    // Handles go before the mixer they were created on, and the sounds last, once no mixer can be
    // reading them.
    for (AudHandle* handle : handles)
        AudHandleDestroy(handle);
    AudMixerDestroy(mixer);
    for (AudSound* sound : sounds)
        AudSoundRelease(sound);
}

// Each voice's block already resampled to 44100 Hz stereo (done once, outside the timing).
std::vector<std::int16_t> PreparedBlock(const BenchVoice& voice)
{
    std::vector<std::int16_t> block(kMixFrames * 2);
    const AudFormat format{voice.rate, 16, voice.channels};
    // Declared as 32-bit to match the accumulator below, which leaves room for values beyond the
    // 16-bit range until they are clamped.
    const AudFormat output{44100, 32, 2};
    std::vector<std::int32_t> mix(kMixFrames * 2, 0);
    // The length is in frames, not samples: a stereo voice has 176400 / 2 = 88200, a mono one
    // 44100. Pan and pitch are applied here, so the timed SDL loop has only the adding left to do.
    AudMixerMixSamples(voice.samples->data(),
                       static_cast<std::int32_t>(voice.samples->size()) / voice.channels, &format, mix.data(),
                       kMixFrames, &output, 0.5f, voice.pan, voice.pitch);
    // A bare cast would wrap: 40000 would turn into -25536, where the clamp gives 32767.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
    return block;
}

// Adds the same prepared block of each voice in every iteration; no position moves on, unlike in a
// mixer that steps through its sources.
void BM_SdlMixAudioFormat(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<std::int16_t>> blocks;
    for (const BenchVoice& voice : BenchVoices(count))
        blocks.push_back(PreparedBlock(voice));
    std::vector<std::int16_t> out(kMixFrames * 2);
    for (auto _ : state)
    {
        // SDL adds to what the buffer already holds, so without clearing it each iteration would
        // pile onto the last and end in saturation. The clearing is part of the measured time.
        std::fill(out.begin(), out.end(), 0);
        for (const auto& block : blocks)
        {
            // The length is in bytes: 512 frames * 2 channels * 2 bytes = 2048.
            SdlMixSigned16(reinterpret_cast<std::uint8_t*>(out.data()),
                           reinterpret_cast<const std::uint8_t*>(block.data()), kMixFrames * 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetVoiceFrameCounters(state, count);
}

#if RE_HAVE_OPENAL
void BM_OpenALSoftLoopback(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // A loopback device renders only when asked to and needs no sound card, so the loop is not
    // held back by a playback clock.
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
    {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    // Pairs of name and value, ended by a single 0. The format has to match the 16-bit stereo
    // buffer rendered into below. Asking for 256 sources of each kind covers the largest run,
    // whose 250 voices are 125 mono and 125 stereo.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 44100,
                                 ALC_MONO_SOURCES,
                                 256,
                                 ALC_STEREO_SOURCES,
                                 256,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    // Two buffers serve all sources, index 0 for the mono noise and 1 for the stereo noise; each
    // source keeps its own play position.
    ALuint buffers[2];
    alGenBuffers(2, buffers);
    alBufferData(buffers[0], AL_FORMAT_MONO16, MonoNoise().data(),
                 static_cast<ALsizei>(MonoNoise().size() * 2), 22050);
    alBufferData(buffers[1], AL_FORMAT_STEREO16, StereoNoise().data(),
                 static_cast<ALsizei>(StereoNoise().size() * 2), 44100);
    std::vector<ALuint> sources(static_cast<std::size_t>(count));
    alGenSources(count, sources.data());
    const std::vector<BenchVoice> voices = BenchVoices(count);
    for (int i = 0; i < count; ++i)
    {
        const BenchVoice& voice = voices[static_cast<std::size_t>(i)];
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[voice.channels == 1 ? 0 : 1]));
        alSourcef(sources[i], AL_PITCH, voice.pitch);
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
        // Puts the voice on a unit circle in front of the listener: pan 0.8 gives x = 0.8 and z =
        // -0.6. The distance is then 1 for any pan, so it does not change the loudness, and with
        // pans within -0.8 .. 0.8 the root stays real. OpenAL applies positions to mono sources;
        // stereo ones play unplaced by default.
        alSource3f(sources[i], AL_POSITION, voice.pan, 0.0f, -std::sqrt(1.0f - voice.pan * voice.pan));
    }
    alSourcePlayv(count, sources.data());
    // OpenAL keeps an error until it is read, so this single check covers the setup calls above.
    // After SkipWithError the timed loop does not run.
    if (alGetError() != AL_NO_ERROR)
        state.SkipWithError("OpenAL refused the voices");
    std::vector<std::int16_t> out(kMixFrames * 2);
    for (auto _ : state)
    {
        alcRenderSamplesSOFT(device, out.data(), kMixFrames);
        benchmark::DoNotOptimize(out.data());
    }
    SetVoiceFrameCounters(state, count);
    // Sources go first because OpenAL refuses to delete a buffer that is still attached to one.
    // The context is made non-current before it is destroyed, and the device is closed last.
    alDeleteSources(count, sources.data());
    alDeleteBuffers(2, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
#endif

// Sets the time unit only; the number of voices comes from Arg in the macro below.
void VoiceCounts(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond);
}

} // namespace

// Registered per voice count so that the comparators run next to each other.
#if RE_HAVE_OPENAL
#define RE_AUDIO_MIX_COMPARISON(voices)                                                                      \
    BENCHMARK(BM_EngineMixer)->Arg(voices)->Apply(VoiceCounts);                                              \
    BENCHMARK(BM_OpenALSoftLoopback)->Arg(voices)->Apply(VoiceCounts);                                       \
    BENCHMARK(BM_SdlMixAudioFormat)->Arg(voices)->Apply(VoiceCounts);
#else
#define RE_AUDIO_MIX_COMPARISON(voices)                                                                      \
    BENCHMARK(BM_EngineMixer)->Arg(voices)->Apply(VoiceCounts);                                              \
    BENCHMARK(BM_SdlMixAudioFormat)->Arg(voices)->Apply(VoiceCounts);
#endif

// Benchmarks run in the order they are registered, so each line here forms one group of mixers at
// the same voice count.
RE_AUDIO_MIX_COMPARISON(32)
RE_AUDIO_MIX_COMPARISON(64)
RE_AUDIO_MIX_COMPARISON(250)

BENCHMARK_MAIN();
