// The game's start to its first frame (the rating card, drawn and presented by the game manager's
// constructor), against the engine's own start to a first presented frame in the same run; the goal
// is at most one second and at most 1.5 times the engine's start. Then one update step of the game
// manager with nothing loaded on the null device: at most 20 microseconds.
#include "coreengine/CoreEngine.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/xinput/XInputScript.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr double kMostStartSeconds = 1.0;
constexpr double kMostStartRatio = 1.5;
constexpr double kMostUpdateMicroseconds = 20.0;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TWindowDesc GameWindow()
{
    TWindowDesc desc;
    FillWindowDesc(&desc);
    return desc;
}

double EngineStartToFirstFrame()
{
    const auto start = std::chrono::steady_clock::now();
    CCoreEngine engine;
    TWindowDesc desc = GameWindow();
    if (!engine.Initialize(&desc))
        return -1.0;
    CGraphicsDevice* device = engine.GetGraphicsDevice();
    CWGraphicsDevice* wrapper = device->GetDeviceWrapper();
    wrapper->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    wrapper->BeginScene();
    wrapper->EndScene();
    device->GetContext()->Present();
    const double seconds = SecondsSince(start);
    engine.Shutdown();
    return seconds;
}

double GameStartToRatingCard()
{
    const auto start = std::chrono::steady_clock::now();
    CCoreEngine engine;
    TWindowDesc desc = GameWindow();
    if (!engine.Initialize(&desc))
        return -1.0;
    auto* manager = new CGameManager(engine.GetGraphicsDevice()->GetDeviceWrapper(), nullptr);
    const double seconds = SecondsSince(start);
    delete manager;
    engine.Shutdown();
    return seconds;
}

void BM_GameStartToFirstRatingCardFrame(benchmark::State& state)
{
    // The best of the runs of each: the first start of a process also opens the display.
    double game = 1e9;
    double engineOnly = 1e9;
    for (auto _ : state)
    {
        engineOnly = std::min(engineOnly, EngineStartToFirstFrame());
        game = std::min(game, GameStartToRatingCard());
    }
    if (game < 0.0 || engineOnly < 0.0)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    state.counters["game_s"] = game;
    state.counters["engine_s"] = engineOnly;
    state.counters["ratio"] = game / engineOnly;
    std::fprintf(stderr, "start to the first frame: game %.3f s, engine %.3f s, ratio %.2f\n", game,
                 engineOnly, game / engineOnly);
    if (game > kMostStartSeconds)
        state.SkipWithError("the first rating-card frame came later than one second");
    else if (game > kMostStartRatio * engineOnly)
        state.SkipWithError("the game's start took more than 1.5 times the engine's");
}
BENCHMARK(BM_GameStartToFirstRatingCardFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OneUpdateNothingLoaded(benchmark::State& state)
{
    setenv("RE_D3D9_BACKEND", "null", 1);
    XInputUseScript(true);
    CCoreEngine engine;
    TWindowDesc desc = GameWindow();
    if (!engine.Initialize(&desc))
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    auto* manager = new CGameManager(engine.GetGraphicsDevice()->GetDeviceWrapper(), nullptr);
    // The loader hands its graphics work to this thread: it is served while the wait lasts.
    while (!manager->AreAssetsReady())
        manager->ServeMainThreadWork();
    manager->m_nGameState = GAME_STATE_FRONT_END;
    for (int warmUp = 0; warmUp < 1000; ++warmUp)
        manager->Update();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        manager->Update();
    const double microseconds = SecondsSince(start) * 1e6 / static_cast<double>(state.iterations());
    state.counters["update_us"] = microseconds;
    std::fprintf(stderr, "one update, nothing loaded: %.2f us\n", microseconds);
    delete manager;
    engine.Shutdown();
    XInputUseScript(false);
    unsetenv("RE_D3D9_BACKEND");
    if (microseconds > kMostUpdateMicroseconds)
        state.SkipWithError("one update took longer than 20 microseconds");
}
BENCHMARK(BM_OneUpdateNothingLoaded)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
