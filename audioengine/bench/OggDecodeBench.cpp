// Decoding an Ogg Vorbis file from memory into a sound, against libvorbisfile's own ov_read on the
// same bytes (into 16-bit PCM, the decoder's native path). The counter is times real time.

#include "audioengine/AudioEngine.h"
#include "tools/audiofiles/OggFileWriter.h"

#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace
{

constexpr double kSeconds = 10.0;

// Encoded once, on the first call. Both benchmarks call it ahead of their loops, so the encoding
// is not timed.
const std::string& TenSecondsOfMusic()
{
    static const std::string bytes = []
    {
        audiofiles::OggClip clip =
            audiofiles::SineClip(44100, 2, static_cast<int>(kSeconds * 44100), 330.0f, 0.4f);
        // Adds repeatable noise from -0.1 to just below 0.1 without a random generator: for i = 1,
        // 7919 % 200 = 119 gives 0.119 - 0.1 = 0.019.
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            clip.samples[i] += 0.2f * static_cast<float>((i * 7919) % 200) / 200.0f - 0.1f;
        return audiofiles::OggVorbisBytes(clip, 0.5f);
    }();
    return bytes;
}

// Seconds of sound decoded per second of run time: an iteration of 50 ms reads as 10 / 0.05 = 200.
void SetRealTimeFactor(benchmark::State& state)
{
    state.counters["times_real_time"] =
        benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// Times the whole path from encoded bytes to finished sound, including the creation and release of
// each object on the way.
void BM_EngineOggIntoSound(benchmark::State& state)
{
    AudInitialize(nullptr);
    const std::string& bytes = TenSecondsOfMusic();
    for (auto _ : state)
    {
        AudMemory* block = AudMemoryCreate(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        AudDataSource* data = AudDataSourceCreateMemory(block);
        AudSampleSource* ogg = AudSampleSourceCreateOgg(data);
        AudSound* sound = AudSoundCreateFromSampleSource(ogg);
        benchmark::DoNotOptimize(sound);
        AudSoundRelease(sound);
        AudSampleSourceRelease(ogg);
        AudDataSourceRelease(data);
        AudMemoryRelease(block);
    }
    SetRealTimeFactor(state);
}

// A read position over bytes that belong to someone else; the string must outlive it.
struct MemoryFile
{
    const std::string* bytes;
    std::size_t at;
};

std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* context)
{
    auto* file = static_cast<MemoryFile*>(context);
    // Like fread, counts whole items and cuts the request to what is left. Seek keeps the position
    // within the size, so the subtraction cannot wrap. At the end the result is 0.
    const std::size_t n = std::min(size * count, file->bytes->size() - file->at) / size;
    std::memcpy(buffer, file->bytes->data() + file->at, n * size);
    file->at += n * size;
    return n;
}

int Seek(void* context, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(context);
    const auto size = static_cast<ogg_int64_t>(file->bytes->size());
    ogg_int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? file->at + offset : size + offset;
    // The end itself is a valid target, as vorbisfile seeks there to find the length. A refused
    // seek leaves the position unchanged.
    if (target < 0 || target > size)
        return -1;
    file->at = static_cast<std::size_t>(target);
    return 0;
}

long Tell(void* context)
{
    return static_cast<long>(static_cast<MemoryFile*>(context)->at);
}

void BM_RawOvRead(benchmark::State& state)
{
    const std::string& bytes = TenSecondsOfMusic();
    std::vector<char> pcm;
    for (auto _ : state)
    {
        MemoryFile file{&bytes, 0};
        OggVorbis_File vf;
        // With no close callback ov_clear leaves the source alone, which suits bytes that are not
        // owned here.
        const ov_callbacks callbacks{Read, Seek, nullptr, Tell};
        ov_open_callbacks(&file, &vf, nullptr, 0, callbacks);
        // ov_pcm_total counts frames, and a 16-bit stereo frame takes 4 bytes.
        pcm.resize(static_cast<std::size_t>(ov_pcm_total(&vf, -1)) * 4);
        std::size_t at = 0;
        int link = 0;
        for (;;)
        {
            // One call may return far less than was asked for, so the loop advances by the bytes
            // received. The 0, 2, 1 ask for little-endian, 16-bit, signed samples.
            const long got =
                ov_read(&vf, pcm.data() + at, static_cast<int>(std::min<std::size_t>(pcm.size() - at, 65536)),
                        0, 2, 1, &link);
            // 0 means the end of the stream and a negative value an error; either ends the loop.
            if (got <= 0)
                break;
            at += static_cast<std::size_t>(got);
        }
        benchmark::DoNotOptimize(pcm.data());
        ov_clear(&vf);
    }
    SetRealTimeFactor(state);
}

} // namespace

BENCHMARK(BM_EngineOggIntoSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOvRead)->Unit(benchmark::kMillisecond);
// The pair is registered a second time so that drift of the machine during the run shows up as a
// difference between equal benchmarks.
BENCHMARK(BM_EngineOggIntoSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOvRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
