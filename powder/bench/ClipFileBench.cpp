// Writing and reading a ten-minute game clip (72,000 events and twenty snapshots of 1,000 balls),
// each beside a memcpy of the same bytes in the same run. The goal is at least 1 GiB/s for both
// directions, and the ratio to the memcpy is read from the bytes per second of the three.
#include "coreengine/Templates/MemoryStream.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/Clips/EventRecorder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr int kEvents = 72000;
constexpr int kSnapshots = 20;
constexpr int kSnapshotBalls = 1000;
constexpr std::uint32_t kLevelCRC = 0x1E7E1C3Cu;
// Eight physics steps per update at 60 updates a second.
constexpr std::uint32_t kStepsPerEvent = 10 * 60 * 60 * 8 / kEvents;

// A level to read the clip for; the rest as without a game manager.
class CBenchLink final : public IClipGameLink
{
public:
    TClipPlace GetPlace() const override { return {}; }
    String GetDataFolder() const override { return String("Data/"); }
    bool GetLevelCRC(std::uint32_t* pCRC) const override
    {
        *pCRC = kLevelCRC;
        return true;
    }
    TClipProfileFlags GetProfileFlags() const override { return {}; }
    void SwapInClipFlags(const TClipProfileFlags&) override {}
};

TRecorderSnapshot* MakeSnapshot(int nSeed)
{
    auto* pSnapshot = new TRecorderSnapshot();
    pSnapshot->SetBallCount(kSnapshotBalls);
    for (int j = 0; j < kSnapshotBalls; ++j)
    {
        const auto f = static_cast<float>(j + nSeed);
        pSnapshot->m_Positions[j] = D3DXVECTOR2(f, -f);
        pSnapshot->m_Velocities[j] = D3DXVECTOR2(0.5f * f, 2.0f);
        pSnapshot->m_StickyLines[j] = j % 7 == 0 ? static_cast<std::uint32_t>(j % 5) : kClipNoLine;
    }
    return pSnapshot;
}

// Play as the game records it: mostly aims, with launches, stunts, losses, entries and popups.
void FillTenMinuteClip(CEventRecorder& recorder)
{
    static const std::uint32_t kTypes[] = {CLIP_EVENT_AIM,     CLIP_EVENT_AIM,   CLIP_EVENT_LOGIC_A,
                                           CLIP_EVENT_LOGIC_B, CLIP_EVENT_AIM,   CLIP_EVENT_CHARGE,
                                           CLIP_EVENT_LAUNCH,  CLIP_EVENT_STUNT, CLIP_EVENT_STRIKE,
                                           CLIP_EVENT_ENTRY,   CLIP_EVENT_AIM,   CLIP_EVENT_BILLBOARD};
    CRecorderEvent identity(CLIP_EVENT_IDENTITY, 0u, 0u);
    identity.SetWord(CRecorderEvent::kWordKey, kLevelCRC);
    recorder.m_Events.Add(identity);
    const int nEventsPerSnapshot = kEvents / kSnapshots;
    for (int i = 1; i < kEvents; ++i)
    {
        const auto dwStep = static_cast<std::uint32_t>(i) * kStepsPerEvent;
        CRecorderEvent event(kTypes[i % 12], 0.6f, -0.8f);
        if (i % nEventsPerSnapshot == 0)
        {
            event = CRecorderEvent(CLIP_EVENT_SNAPSHOT, 0u, 0u);
            event.SetWord(CRecorderEvent::kWordExtra0, recorder.AddSnapshot(MakeSnapshot(i)));
        }
        event.SetWord(CRecorderEvent::kWordFrame, dwStep);
        event.SetWord(CRecorderEvent::kWordCheck, static_cast<std::uint32_t>(i / 3));
        recorder.m_Events.Add(event);
    }
}

struct TBenchClip
{
    TBenchClip()
    {
        previous = SetClipGameLink(&link);
        FillTenMinuteClip(recorder);
        recorder.Serialize(bytes);
    }
    ~TBenchClip() { SetClipGameLink(previous); }

    CBenchLink link;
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
