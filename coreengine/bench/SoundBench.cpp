// The game's sound against its comparators, in the same run:
// - PlaySound (a new voice on a decoded sound, tracked by the manipulator) against OpenAL Soft starting a
//   source on a loaded buffer (loopback device), 64 starts per iteration;
// - CSoundManipulator::Update with 2048 playing effect voices (goal: at most 0.2 ms);
// - CSoundBank::LoadSoundEffects on the generated set in Data.pak against raw libvorbisfile ov_read of
//   the same files, read from the same package: into one reused buffer (the bare decode), and keeping
//   each file's samples in a buffer of its own as the bank does.

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/Audio/SoundTable.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/xaudio2/XAudio2Output.h"
#include "tools/audiofiles/OggFileWriter.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if RE_HAVE_OPENAL
// The loopback device's entry points are declared only with the extension prototypes.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

namespace
{

// Both start benchmarks use this count, so their items per second compare directly. In the OpenAL
// one it is also the number of sources generated, which has to fit within the 256 mono sources its
// context asks for.
constexpr int kStartsPerIteration = 64;
constexpr int kTrackedVoices = 2048;

// A sound system on the null output pumped by the caller (nothing mixes while timing), with a bank.
class CBenchSound
{
public:
    // The output override and the engine policy are settings outside this object, so they are made
    // before Initialize, which is to run under them. SetSoundServices then hands out the addresses
    // of both members, and PlaySound can be called from here on.
    CBenchSound()
    {
        XAudio2SetOutputOverride("null");
        CSoundSystem::SetEnginePolicy(kAudPolicyCallerPumped);
        system.Initialize();
        SetSoundServices(&system, &bank);
    }
    // The order matters: voices stop and the system shuts down before the bank unloads the sounds
    // they play. The services are cleared because they point at members about to be destroyed, and
    // policy and output are put back for the next benchmark in the process.
    ~CBenchSound()
    {
        GetSoundManipulator()->StopAll();
        system.Shutdown();
        bank.UnloadAll();
        system.CloseAudioEngine();
        SetSoundServices(nullptr, nullptr);
        CSoundSystem::SetEnginePolicy(kAudPolicyThreads);
        XAudio2SetOutputOverride("");
    }
    // Slot 0 holds a 2-second tone.
    void LoadTone()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "re-sound-bench";
        std::filesystem::create_directories(folder);
        // 88200 mono frames at 44100 Hz make the 2 seconds.
        const audiofiles::OggClip clip = audiofiles::SineClip(44100, 1, 88200, 440.0f, 0.5f);
        audiofiles::WriteBytesToFile((folder / "Tone.ogg").string(), audiofiles::OggVorbisBytes(clip));
        // The slot is asked for Tone.wav although only Tone.ogg was written. EffectFiles makes the
        // same change of extension for the names in the sound table.
        bank.GetEffectSlot(0).Load((folder.string() + "/").c_str(), "Tone.wav", 0, 0);
    }

    CSoundSystem system;
    CSoundBank bank;
};

// Gives OpenAL a tone like LoadTone's: 0.0627 radians per sample at 44100 Hz is about 440 Hz, a
// peak of 16000 is about half of the 16-bit range, and 88200 samples last 2 seconds.
std::vector<std::int16_t> ToneSamples()
{
    std::vector<std::int16_t> samples(88200);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(16000.0 * std::sin(static_cast<double>(i) * 0.0627));
    return samples;
}

void BM_PlaySound(benchmark::State& state)
{
    CBenchSound sound;
    sound.LoadTone();
    CSoundManipulator& manipulator = *GetSoundManipulator();
    for (auto _ : state)
    {
        for (int i = 0; i < kStartsPerIteration; ++i)
            PlaySound(0, 0.4f, 1.1f, 0.2f, nullptr, 0, -1);
        // Stopping is kept out of the timing, yet must happen in every iteration, or the tracked
        // voices would grow by 64 each time. The engine is pumped by the caller, so Update is
        // called here by hand.
        state.PauseTiming();
        manipulator.StopAll();
        sound.system.Update();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStartsPerIteration);
}
BENCHMARK(BM_PlaySound)->Unit(benchmark::kMicrosecond);

#if RE_HAVE_OPENAL
void BM_OpenALSourcePlay(benchmark::State& state)
{
    // A loopback device renders only when the program asks it for samples. This benchmark never
    // does, so no mixing runs beside the timed starts.
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
    {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    // Pairs of key and value, ended by the 0. A loopback context needs the channels, sample type
    // and frequency spelled out, as there is no real device to take them from.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 44100,
                                 ALC_MONO_SOURCES,
                                 256,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const std::vector<std::int16_t> tone = ToneSamples();
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * 2), 44100);
    std::vector<ALuint> sources(kStartsPerIteration);
    alGenSources(kStartsPerIteration, sources.data());
    for (auto _ : state)
    {
        // The same work as a sound start: the buffer, gain, pitch and pan, then play.
        for (ALuint source : sources)
        {
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcef(source, AL_GAIN, 0.4f);
            alSourcef(source, AL_PITCH, 1.1f);
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            // The position is relative to the listener and about one unit away (0.2² + 0.98² ≈ 1),
            // so distance does not lower the gain. The x of 0.2 matches the 0.2 passed to
            // PlaySound.
            alSource3f(source, AL_POSITION, 0.2f, 0.0f, -0.98f);
            alSourcePlay(source);
        }
        state.PauseTiming();
        // OpenAL refuses to change the buffer of a playing source, so the sources stop before they
        // are detached. Detaching makes the next iteration attach the buffer anew.
        alSourceStopv(kStartsPerIteration, sources.data());
        for (ALuint source : sources)
            alSourcei(source, AL_BUFFER, 0);
        state.ResumeTiming();
    }
    // OpenAL holds an error until it is read, so one check after the loop also catches a failure
    // in an earlier iteration.
    if (alGetError() != AL_NO_ERROR)
        state.SkipWithError("OpenAL refused the sources");
    state.SetItemsProcessed(state.iterations() * kStartsPerIteration);
    // Sources go before the buffer, since a buffer still attached to a source cannot be deleted.
    // The context is then released as current before it is destroyed, and the device closes last.
    alDeleteSources(kStartsPerIteration, sources.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenALSourcePlay)->Unit(benchmark::kMicrosecond);
#endif

void BM_ManipulatorUpdate2048(benchmark::State& state)
{
    CBenchSound sound;
    sound.LoadTone();
    // The voices are started once, outside the timing, with seven pitches from 1.0 to 1.3 in steps
    // of 0.05.
    for (int i = 0; i < kTrackedVoices; ++i)
        PlaySound(0, 0.4f, 1.0f + static_cast<float>(i % 7) * 0.05f, 0.0f, nullptr, 0, -1);
    CSoundManipulator& manipulator = *GetSoundManipulator();
    // With fewer voices Update would look faster than it is. An error set before the loop also
    // keeps the loop body from running.
    if (manipulator.GetTrackedCount() != kTrackedVoices)
        state.SkipWithError("the voices did not start");
    for (auto _ : state)
        manipulator.Update();
    state.counters["voices"] = manipulator.GetTrackedCount();
}
BENCHMARK(BM_ManipulatorUpdate2048)->Unit(benchmark::kMicrosecond);

// The effect files the bank loads, as paths in the package.
std::vector<std::string> EffectFiles()
{
    std::vector<std::string> files;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        const TSoundTableRow& row = GetSoundTableRow(slot);
        if (!row.pszName || IsStartupSoundSlot(slot))
            continue;
        std::string stem = std::string("Data/Sounds/") + row.pszName;
        // Cuts the four characters of the extension: a row named "Hit.wav" gives the stem
        // "Data/Sounds/Hit".
        stem.resize(stem.size() - 4);
        const char* suffixes[] = {"", "1", "2", "3", "01", "02", "03"};
        for (const char* suffix : suffixes)
        {
            const std::string path = stem + suffix + ".ogg";
            // The empty suffix goes only with rows that are not numbered, the other six only with
            // numbered ones. A numbered "Hit.wav" thus tries Hit1.ogg to Hit3.ogg and Hit01.ogg to
            // Hit03.ogg, and keeps those that exist. The package must be open before this is
            // asked.
            if ((*suffix == 0) == (row.bNumbered == 0) && FileExists(path.c_str()))
                files.push_back(path);
        }
    }
    return files;
}

// A read position over bytes owned by someone else, here a CMemoryStream that must outlive the
// decoder. The callbacks keep the position between 0 and the size.
struct TMemoryFile
{
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

// Follows fread: copies no more than what is left and returns the number of whole items, so 0 at
// the end tells the decoder that the data is over. The test of size avoids a division by zero.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source)
{
    auto* file = static_cast<TMemoryFile*>(source);
    const std::size_t bytes = std::min(size * count, file->size - file->at);
    std::memcpy(out, file->data + file->at, bytes);
    file->at += bytes;
    return size ? bytes / size : 0;
}

// Follows fseek, but refuses a target outside the data and then leaves the position alone. In 1000
// bytes, -100 from the end moves to 900 and +1 from the end returns -1; the end itself is allowed.
int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<TMemoryFile*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file->at : file->size);
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(file->size))
        return -1;
    file->at = static_cast<std::size_t>(base + offset);
    return 0;
}

// Together with a seek to the end, this is how libvorbisfile learns the length of the stream.
long TellMemory(void* source)
{
    return static_cast<long>(static_cast<TMemoryFile*>(source)->at);
}

// On failure the error is already set and the caller only has to return. After success the caller
// must call CloseGamePackages when done.
bool OpenBuiltPackage(benchmark::State& state)
{
    SetBaseFolder("");
    if (OpenGameDataPackage(RE_BUILT_DATA_PAK))
        return true;
    state.SkipWithError("build the content first: " RE_BUILT_DATA_PAK " does not open");
    return false;
}

void BM_LoadSoundEffects(benchmark::State& state)
{
    CBenchSound sound;
    if (!OpenBuiltPackage(state))
        return;
    for (auto _ : state)
    {
        sound.bank.LoadSoundEffects();
        // Unloading is not timed, but without it the next load would start with the slots still
        // filled.
        state.PauseTiming();
        sound.bank.UnloadAll();
        state.ResumeTiming();
    }
    CloseGamePackages();
}
BENCHMARK(BM_LoadSoundEffects)->Unit(benchmark::kMillisecond);

void BM_RawOvRead(benchmark::State& state)
{
    if (!OpenBuiltPackage(state))
        return;
    const std::vector<std::string> files = EffectFiles();
    // There is no close callback because the bytes belong to the stream object, so ov_clear frees
    // only the decoder's own state.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    // Lives outside the loop so that clear keeps its capacity; once the longest file has been
    // decoded, no further allocation is timed.
    std::vector<char> pcm;
    for (auto _ : state)
    {
        for (const std::string& path : files)
        {
            CMemoryStream stream;
            LoadGameFile(path.c_str(), stream, 1);
            TMemoryFile file{stream.GetData(), stream.GetSize(), 0};
            OggVorbis_File vorbis;
            if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
                continue;
            pcm.clear();
            char chunk[16384];
            int section = 0;
            // Asks for little-endian, 16-bit, signed samples. ov_read returns the bytes written,
            // often fewer than asked for, 0 at the end and a negative value on an error; the last
            // two end the loop.
            for (long got = 0; (got = ov_read(&vorbis, chunk, sizeof(chunk), 0, 2, 1, &section)) > 0;)
                pcm.insert(pcm.end(), chunk, chunk + got);
            ov_clear(&vorbis);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    CloseGamePackages();
}
BENCHMARK(BM_RawOvRead)->Unit(benchmark::kMillisecond);

// Decodes the stream into the buffer until it is full or the stream ends.
void ReadAllInto(OggVorbis_File& vorbis, std::vector<char>& pcm)
{
    std::size_t at = 0;
    int section = 0;
    while (at < pcm.size())
    {
        // Asks for no more than still fits. With 20000 bytes, a first read that returns 4096
        // leaves 15904 to ask for next. If the stream ends early, the rest of the buffer stays as
        // it was.
        const int want = static_cast<int>(std::min<std::size_t>(pcm.size() - at, 16384));
        const long got = ov_read(&vorbis, pcm.data() + at, want, 0, 2, 1, &section);
        if (got <= 0)
            return;
        at += static_cast<std::size_t>(got);
    }
}

// The same reads keeping every file's samples, as any loader that plays them later must: one buffer per
// file sized from the stream's length, all freed outside the timing as the bank's unload is.
void BM_RawOvReadKept(benchmark::State& state)
{
    if (!OpenBuiltPackage(state))
        return;
    const std::vector<std::string> files = EffectFiles();
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    std::vector<std::vector<char>> kept;
    for (auto _ : state)
    {
        for (const std::string& path : files)
        {
            CMemoryStream stream;
            LoadGameFile(path.c_str(), stream, 1);
            TMemoryFile file{stream.GetData(), stream.GetSize(), 0};
            OggVorbis_File vorbis;
            if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
                continue;
            // The length of the whole stream in frames, or negative when it cannot be told, which
            // becomes an empty buffer below. One second of 44100 Hz stereo takes 44100 * 2 * 2 =
            // 176400 bytes.
            const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
            const int channels = ov_info(&vorbis, -1)->channels;
            // The reference holds only until the next emplace_back, which may move the outer
            // vector's elements, so it is used within this pass alone.
            std::vector<char>& pcm = kept.emplace_back(static_cast<std::size_t>(frames > 0 ? frames : 0) *
                                                       static_cast<std::size_t>(channels) * 2);
            ReadAllInto(vorbis, pcm);
            ov_clear(&vorbis);
            benchmark::DoNotOptimize(pcm.data());
        }
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(files.size());
    CloseGamePackages();
}
BENCHMARK(BM_RawOvReadKept)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
