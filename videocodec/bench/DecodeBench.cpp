// Decode speed of our codec on 300 procedural 1280x720 frames, one core, against libtheora (inter
// coding) and TurboJPEG (intra only) on the same frames at matched PSNR, in the same run; alpha
// against opaque; and the block transform in SSE2 and scalar form. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N so the comparators share the
// machine's moods.

#include "videocodec/VidDecoder.h"
#include "videocodec/VidIdct.h"
#include "videocodec/bench/BenchClips.h"
#if defined(RE_HAVE_THEORA)
#include "videocodec/bench/TheoraClip.h"
#endif
#if defined(RE_HAVE_TURBOJPEG)
#include "videocodec/bench/JpegClip.h"
#endif

#include <benchmark/benchmark.h>

#include <random>

namespace
{

using namespace vidbench;

// Times whole passes over the clip: one iteration opens the stream, decodes 300 frames and closes
// it. The stream is fetched before the loop and the PSNR after it, so neither encoding nor
// measuring is timed.
void DecodeAll(benchmark::State& state, bool inter, bool alpha)
{
    const std::vector<std::uint8_t>& stream = ZvdStream(inter, alpha);
    for (auto _ : state)
    {
        TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                                 static_cast<std::uint32_t>(stream.size()));
        for (std::uint32_t i = 0; i < kFrames; ++i)
        {
            VidDecodeFrame(d);
            VidAdvance(d);
        }
        VidClose(d);
    }
    // kIsRate divides by the elapsed time, which UseRealTime makes wall time: a pass of 0.5 s
    // gives 600 fps.
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // 300 frames at 30 per second are 10 s of video, so that same pass counts as 20 times real
    // time.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()) / 30.0,
                           benchmark::Counter::kIsRate);
    // ZvdPsnr works on the opaque stream, so alpha runs report 0, meaning not measured.
    state.counters["psnr"] = alpha ? 0.0 : ZvdPsnr(inter);
    state.counters["MB"] = static_cast<double>(stream.size()) / 1e6;
}

void BM_ZvdInter(benchmark::State& state)
{
    DecodeAll(state, true, false);
}
void BM_ZvdIntra(benchmark::State& state)
{
    DecodeAll(state, false, false);
}
void BM_ZvdInterAlpha(benchmark::State& state)
{
    DecodeAll(state, true, true);
}

#if defined(RE_HAVE_THEORA)
void BM_TheoraInter(benchmark::State& state)
{
    // The mean PSNR of our inter stream goes in as the level to match. Measuring it and preparing
    // the clip both happen before the timed loop.
    const TTheoraClip& clip = TheoraClip(ZvdPsnr(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeTheora(clip));
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["psnr"] = clip.psnr;
    state.counters["quality"] = clip.quality;
}
BENCHMARK(BM_TheoraInter)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

#if defined(RE_HAVE_TURBOJPEG)
void BM_TurboJpegIntra(benchmark::State& state)
{
    // The all-key stream sets the level here, since each JPEG stands alone just as a key frame
    // does.
    const TJpegClip& clip = JpegClip(ZvdPsnr(false));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpegs(clip));
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["psnr"] = clip.psnr;
    state.counters["quality"] = clip.quality;
}
BENCHMARK(BM_TurboJpegIntra)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_ZvdInter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZvdIntra)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZvdInterAlpha)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1024 blocks of 64 coefficients, 128 KiB in all; the 16-byte alignment is the width of an SSE2
// register.
struct alignas(16) TBlocks
{
    std::int16_t v[1024 * 64];
};

void Transform(benchmark::State& state, void (*idct)(std::int16_t*, std::uint32_t, const std::uint16_t*))
{
    static TBlocks source;
    static TBlocks work;
    alignas(16) static std::uint16_t quant[64];
    // The fixed seed gives both kernels the same coefficients and quantisers, however often the
    // library calls this function.
    std::mt19937 random(5);
    // About one coefficient in three is drawn from -32..31; the rest are zero.
    for (std::int16_t& c : source.v)
        c = random() % 3 == 0 ? static_cast<std::int16_t>(static_cast<int>(random() % 64) - 32) : 0;
    for (std::uint16_t& q : quant)
        q = static_cast<std::uint16_t>(1 + random() % 20);
    for (auto _ : state)
    {
        // The transform works in place, so each pass needs a fresh copy of the coefficients; the
        // copy is timed too, for both kernels alike.
        work = source;
        idct(work.v, 1024, quant);
        benchmark::DoNotOptimize(work.v[5]);
    }
    state.counters["blocks/s"] =
        benchmark::Counter(1024.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_IdctSse2(benchmark::State& state)
{
    Transform(state, VidIdctBlocksSse2);
}
void BM_IdctScalar(benchmark::State& state)
{
    Transform(state, VidIdctBlocksScalar);
}
BENCHMARK(BM_IdctSse2)->UseRealTime();
BENCHMARK(BM_IdctScalar)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
