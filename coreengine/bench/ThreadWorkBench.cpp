// Cost of handing work to the pool and waiting for it, as the physics step does with its collision
// pass: once with nothing to do (the pure overhead), once with 1,000 small items, and once with
// serial work between the hand-overs as a physics substep has (the workers are polling or asleep
// when the next pass arrives, depending on how long that work takes).
#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{

int EmptyBody(uint32_t, uint32_t, void*)
{
    return 0;
}

struct TItems
{
    std::vector<float> input;
    std::vector<float> output;
};

int SmallItems(uint32_t nStart, uint32_t nEnd, void* pUser)
{
    auto* items = static_cast<TItems*>(pUser);
    for (uint32_t i = nStart; i < nEnd; ++i)
        items->output[i] = std::sqrt(items->input[i] * items->input[i] + 1.0f);
    return 0;
}

// The game's pool, started as the game starts it.
CThreadWorkManager& Pool()
{
    CThreadWorkManager& pool = GetThreadWorkManager();
    if (!pool.IsRunning())
        pool.Initialize(128);
    return pool;
}

void BM_ParallelForWaitEmptyBody(benchmark::State& state)
{
    CThreadWorkManager& pool = Pool();
    for (auto _ : state)
        pool.ParallelForWait(&EmptyBody, 1000, nullptr);
    state.counters["workers"] = pool.GetNumThreads();
}
BENCHMARK(BM_ParallelForWaitEmptyBody)->UseRealTime();

void BM_ParallelForWaitThousandSmallItems(benchmark::State& state)
{
    CThreadWorkManager& pool = Pool();
    TItems items{std::vector<float>(1000), std::vector<float>(1000)};
    for (size_t i = 0; i < items.input.size(); ++i)
        items.input[i] = static_cast<float>(i) * 0.25f;
    for (auto _ : state)
    {
        pool.ParallelForWait(&SmallItems, 1000, &items);
        benchmark::DoNotOptimize(items.output.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParallelForWaitThousandSmallItems)->UseRealTime();

// Busy for the given time on the calling thread.
void SerialWork(std::chrono::microseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

// Argument: microseconds of serial work before each hand-over. Reports the hand-over alone.
void BM_ParallelForWaitAfterSerialWork(benchmark::State& state)
{
    CThreadWorkManager& pool = Pool();
    const std::chrono::microseconds gap(state.range(0));
    TItems items{std::vector<float>(1000), std::vector<float>(1000)};
    for (size_t i = 0; i < items.input.size(); ++i)
        items.input[i] = static_cast<float>(i) * 0.25f;
    for (auto _ : state)
    {
        state.PauseTiming();
        SerialWork(gap);
        state.ResumeTiming();
        pool.ParallelForWait(&SmallItems, 1000, &items);
        benchmark::DoNotOptimize(items.output.data());
    }
}
BENCHMARK(BM_ParallelForWaitAfterSerialWork)->Arg(0)->Arg(20)->Arg(200)->Arg(2000)->UseRealTime();

// Slices of the thousand items (one slice per 125), handed to the pool with RunSlices.
int SmallItemSlice(uint32_t nSlice, uint32_t, void* pUser)
{
    return SmallItems(nSlice * 125, nSlice * 125 + 125, pUser);
}

// The physics update's hand-over: microseconds of serial work (first argument) before each slice job,
// inside a stage region held for the length of the run (second argument 1, as the physics update
// holds one) or not. Reports the hand-over alone; the goal is 10 us after 200 us of serial work.
void BM_RunSlicesAfterSerialWork(benchmark::State& state)
{
    CThreadWorkManager& pool = Pool();
    const std::chrono::microseconds gap(state.range(0));
    const bool bHeld = state.range(1) != 0;
    TItems items{std::vector<float>(1000), std::vector<float>(1000)};
    for (size_t i = 0; i < items.input.size(); ++i)
        items.input[i] = static_cast<float>(i) * 0.25f;
    if (bHeld)
        pool.EnterRegion();
    for (auto _ : state)
    {
        state.PauseTiming();
        SerialWork(gap);
        state.ResumeTiming();
        pool.RunSlices(&SmallItemSlice, 8, &items);
        benchmark::DoNotOptimize(items.output.data());
    }
    if (bHeld)
        pool.LeaveRegion();
    state.SetLabel(bHeld ? "region held (goal <= 10 us after 200 us)" : "region per job");
}
BENCHMARK(BM_RunSlicesAfterSerialWork)
    ->ArgsProduct({{0, 20, 200, 2000}, {0, 1}})
    ->ArgNames({"serial_us", "held"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One plain job there and back, the way a single background job is waited for.
void BM_RunAndWait(benchmark::State& state)
{
    CThreadWorkManager& pool = Pool();
    for (auto _ : state)
        pool.RunAndWait([](void*) { return 0; }, nullptr);
}
BENCHMARK(BM_RunAndWait)->UseRealTime();

// The same items on the calling thread alone, for comparison.
void BM_SerialThousandSmallItems(benchmark::State& state)
{
    TItems items{std::vector<float>(1000), std::vector<float>(1000)};
    for (size_t i = 0; i < items.input.size(); ++i)
        items.input[i] = static_cast<float>(i) * 0.25f;
    for (auto _ : state)
    {
        SmallItems(0, 1000, &items);
        benchmark::DoNotOptimize(items.output.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SerialThousandSmallItems);

} // namespace

BENCHMARK_MAIN();
