// What recording and replaying a game clip cost: the scripted clip play on the test map (720 updates,
// about 300 balls) played live, played while recorded, and replayed from its clip, in the same run.
// The goals: a replay at most 1.05x the recorded play, and the recorded play at most 1.02x the live
// one; the ratios are read from the times per update of the three.
#include "coreengine/Templates/MemoryStream.h"
#include "powder/scenes/ClipScenario.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr char kMap[] = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";

TClipScenarioOptions Options()
{
    TClipScenarioOptions options;
    options.mapPath = kMap;
    return options;
}

void Report(benchmark::State& state, const TClipPlayResult& result)
{
    state.counters["updates"] = static_cast<double>(result.hashes.size());
    state.counters["per_update"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(result.hashes.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LivePlay(benchmark::State& state)
{
    TClipPlayResult result;
    std::string error;
    for (auto _ : state)
    {
        if (!PlayScriptedLive(Options(), result, error))
            state.SkipWithError(error.c_str());
    }
    Report(state, result);
}

void BM_RecordedPlay(benchmark::State& state)
{
    TClipPlayResult result;
    std::string error;
    for (auto _ : state)
    {
        if (!RecordScriptedPlay(Options(), result, error))
            state.SkipWithError(error.c_str());
    }
    Report(state, result);
}

void BM_Replay(benchmark::State& state)
{
    TClipPlayResult recorded;
    std::string error;
    std::unique_ptr<CEventRecorder> pClip = RecordScriptedPlay(Options(), recorded, error);
    if (!pClip)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CMemoryStream stream;
    pClip->Serialize(stream);
    const std::vector<std::uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
    TClipPlayResult result;
    for (auto _ : state)
    {
        if (!ReplayClipBytes(Options(), bytes, result, error))
            state.SkipWithError(error.c_str());
    }
    Report(state, result);
}

BENCHMARK(BM_LivePlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedPlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
