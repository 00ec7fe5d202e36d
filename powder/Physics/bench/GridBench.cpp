#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PhysicsConstants.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr float kStep = 1.0f / 600.0f;

// 4,000 balls moving at up to 1,500 units per second inside the default level grid, bouncing off its
// edges; dense enough that crowded cells occur.
struct MovingBalls
{
    MovingBalls() : grid(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120), balls(kBallPoolSize)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(100.0f, 1800.0f);
        std::uniform_real_distribution<float> y(100.0f, 1000.0f);
        std::uniform_real_distribution<float> v(-1500.0f, 1500.0f);
        for (CBasicBall& ball : balls)
        {
            ball.Init(x(rng), y(rng), 2.5f, 1.0f);
            ball.m_vVel = D3DXVECTOR2(v(rng), v(rng));
            grid.InsertBall(&ball, 1);
        }
    }
    void Move(CBasicBall& ball)
    {
        ball.m_vPrevPos = ball.m_vPos;
        ball.m_vPos += ball.m_vVel * kStep;
        if (ball.m_vPos.x < 0.0f || ball.m_vPos.x > 1920.0f)
            ball.m_vVel.x = -ball.m_vVel.x;
        if (ball.m_vPos.y < 0.0f || ball.m_vPos.y > 1080.0f)
            ball.m_vVel.y = -ball.m_vVel.y;
    }

    GridHolder grid;
    std::vector<CBasicBall> balls;
};

// What the integrator does every step: move, then re-register the balls whose cell range changed.
void BM_GridUpdateMovingBalls(benchmark::State& state)
{
    MovingBalls world;
    for (auto _ : state)
    {
        for (CBasicBall& ball : world.balls)
        {
            world.Move(ball);
            world.grid.UpdateBall(&ball);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBallPoolSize);
    state.counters["time_per_ball"] = benchmark::Counter(
        kBallPoolSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridUpdateMovingBalls)->Unit(benchmark::kMicrosecond);

// Worst-case churn: every ball taken out and put back in every step.
void BM_GridRemoveInsertAll(benchmark::State& state)
{
    MovingBalls world;
    for (auto _ : state)
    {
        for (CBasicBall& ball : world.balls)
        {
            world.Move(ball);
            world.grid.RemoveBall(&ball);
            world.grid.InsertBall(&ball, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBallPoolSize);
    state.counters["time_per_ball"] = benchmark::Counter(
        kBallPoolSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridRemoveInsertAll)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
