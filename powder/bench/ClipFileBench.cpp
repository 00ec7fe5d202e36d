// Writing and reading a ten-minute game clip (72,000 events and twenty snapshots of 1,000 balls),
// each beside a memcpy of the same bytes in the same run. The goal is at least 1 GiB/s for both
// directions, and the ratio to the memcpy is read from the bytes per second of the three.
#include "coreengine/Templates/MemoryStream.h"
#include "powder/bench/BenchClip.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr int kMinutes = 10;
constexpr int kEvents = benchclip::kEventsPerMinute * kMinutes;

struct TBenchClip
{
    TBenchClip()
    {
        previous = SetClipGameLink(&link);
        benchclip::FillClip(recorder, kMinutes);
        recorder.Serialize(bytes);
    }
    ~TBenchClip() { SetClipGameLink(previous); }

    benchclip::CBenchClipLink link;
    IClipGameLink* previous = nullptr;
    CEventRecorder recorder{1, 0};
    CMemoryStream bytes;
};

TBenchClip& Clip()
{
    static TBenchClip clip;
    return clip;
}

void SetThroughput(benchmark::State& state)
{
    const auto nBytes = static_cast<std::int64_t>(Clip().bytes.GetSize());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * nBytes);
    state.counters["clip_bytes"] = static_cast<double>(nBytes);
}

void BM_ClipSerialize(benchmark::State& state)
{
    CMemoryStream stream;
    for (auto _ : state)
    {
        Clip().recorder.Serialize(stream);
        benchmark::DoNotOptimize(stream.GetData());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

void BM_ClipParse(benchmark::State& state)
{
    CEventRecorder recorder(1, 0);
    CMemoryStream& stream = Clip().bytes;
    for (auto _ : state)
    {
        stream.SetPosition(0);
        recorder.Parse(stream);
        benchmark::DoNotOptimize(recorder.m_Events.GetData());
    }
    if (recorder.GetEventCount() != kEvents)
        state.SkipWithError("the clip was not read whole");
    SetThroughput(state);
}

// The comparator: the same bytes copied into a buffer of their size.
void BM_ClipMemcpy(benchmark::State& state)
{
    const CMemoryStream& stream = Clip().bytes;
    std::vector<std::uint8_t> copy(stream.GetSize());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), stream.GetData(), stream.GetSize());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    SetThroughput(state);
}

} // namespace

BENCHMARK(BM_ClipMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipSerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipParse)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
