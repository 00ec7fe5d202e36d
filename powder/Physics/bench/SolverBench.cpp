/*
 * Times the spring pass and the area pass separately on a world with full pools. Each benchmark
 * builds its own world before the timed loop, so no run inherits another's state. The two solver
 * benchmarks clear the forces inside the loop, and that cost is part of their figures.
 */
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/bench/BenchWorld.h"

#include <benchmark/benchmark.h>

namespace
{

void ClearForces(CPowderPhysics& world)
{
    for (CBasicBall* pBall : world.m_Balls)
        pBall->m_vForce = D3DXVECTOR2();
}

void ReportPerItem(benchmark::State& state, int nItems, const char* name)
{
    state.SetItemsProcessed(state.iterations() * nItems);
    // The rate is items times iterations over elapsed time, and inverting it leaves time per item:
    // 40,000 springs in a 200 microsecond iteration read as 5 ns.
    state.counters[name] =
        benchmark::Counter(static_cast<double>(nItems),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One spring pass over the full spring list (40,000 springs over 4,000 balls).
void BM_SolveSprings(benchmark::State& state)
{
    auto pWorld = BuildFullBenchWorld();
    pWorld->PadSolverArrays();
    for (auto _ : state)
    {
        // Starts each iteration from zero forces, so no sums carry over from the one before.
        ClearForces(*pWorld);
        pWorld->SolveSprings(0, pWorld->m_Springs.GetSize());
        // Makes the compiler assume memory is read here, so it cannot drop the force writes as
        // unused.
        benchmark::ClobberMemory();
    }
    ReportPerItem(state, pWorld->m_Springs.GetSize(), "time_per_spring");
}
BENCHMARK(BM_SolveSprings)->Unit(benchmark::kMicrosecond);

// One area pass over the full element list (15,000 elements).
void BM_SolveAreaElements(benchmark::State& state)
{
    auto pWorld = BuildFullBenchWorld();
    pWorld->PadSolverArrays();
    for (auto _ : state)
    {
        ClearForces(*pWorld);
        pWorld->SolveAreaElements(0, pWorld->m_Elements.GetSize());
        benchmark::ClobberMemory();
    }
    ReportPerItem(state, pWorld->m_Elements.GetSize(), "time_per_element");
}
BENCHMARK(BM_SolveAreaElements)->Unit(benchmark::kMicrosecond);

// The force clear alone, to subtract from the two above.
void BM_ClearForces(benchmark::State& state)
{
    auto pWorld = BuildFullBenchWorld();
    for (auto _ : state)
    {
        ClearForces(*pWorld);
        benchmark::ClobberMemory();
    }
    ReportPerItem(state, pWorld->m_Balls.GetSize(), "time_per_ball");
}
BENCHMARK(BM_ClearForces)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
