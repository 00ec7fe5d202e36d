#include "coreengine/Templates/BlockPool.h"
#include "coreengine/Templates/DynArray.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
struct BallRecord
{
    float data[60]; // about the size of a physics ball
};

// Lists that are emptied and refilled every frame: growth happens once, then appends only.
void BM_DynArrayAppendRefill(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DynArray<void*> list;
    for (auto _ : state)
    {
        list.Resize(0);
        for (int i = 0; i < count; ++i)
            list.Add(&list);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DynArrayAppendRefill)->Arg(1000)->Arg(40000);

// Appends into a fresh array, paying for every doubling.
void BM_DynArrayAppendFresh(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        DynArray<int> list;
        for (int i = 0; i < count; ++i)
            list.Add(i);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DynArrayAppendFresh)->Arg(1000)->Arg(40000);

void BM_DynArrayAppendStrings(benchmark::State& state)
{
    const String text("Data/Textures/Sky.dds");
    for (auto _ : state)
    {
        DynArray<String> list;
        for (int i = 0; i < 1000; ++i)
            list.Add(text);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DynArrayAppendStrings);

// One record at a time, as the game takes balls: fill the pool, then free it in order.
void BM_PoolAllocateFreeSequential(benchmark::State& state)
{
    const int capacity = static_cast<int>(state.range(0));
    CBlockPool<BallRecord> pool;
    pool.Init(capacity, 0);
    std::vector<BallRecord*> records(static_cast<std::size_t>(capacity));
    for (auto _ : state)
    {
        for (auto& record : records)
            record = pool.Allocate(1);
        for (auto* record : records)
            pool.Free(record, 1);
    }
    state.SetItemsProcessed(state.iterations() * capacity * 2);
}
BENCHMARK(BM_PoolAllocateFreeSequential)->Arg(512)->Arg(4000);

// Churn in a pool that stays partly full: random frees and refills, as bursting and spawning do.
void BM_PoolChurn(benchmark::State& state)
{
    const int capacity = static_cast<int>(state.range(0));
    CBlockPool<BallRecord> pool;
    pool.Init(capacity, 0);
    std::vector<BallRecord*> live;
    for (int i = 0; i < capacity / 2; ++i)
        live.push_back(pool.Allocate(1));
    std::mt19937 random(7u);
    for (auto _ : state)
    {
        const std::size_t victim = random() % live.size();
        pool.Free(live[victim], 1);
        live[victim] = pool.Allocate(1);
        benchmark::DoNotOptimize(live[victim]);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PoolChurn)->Arg(512)->Arg(4000);
} // namespace

BENCHMARK_MAIN();
