// Engine start-up to the first presented frame, as the game starts: the window, the Direct3D device on
// OpenGL, the folders, the sound stand-ins and the graphics pool, then one cleared frame presented.
// The target is one second; a slower start fails the benchmark.
#include "coreengine/CoreEngine.h"
#include "coreengine/Graphics/GraphicsDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr double kTargetSeconds = 1.0;

LRESULT GameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Starts the engine and presents one frame; false when either fails.
bool StartAndPresent(CCoreEngine& engine)
{
    TWindowDesc desc;
    desc.pfnWndProc = GameWindowProcedure;
    desc.nWidth = 1280;
    desc.nHeight = 720;
    if (!engine.Initialize(&desc))
        return false;
    CGraphicsDevice* device = engine.GetGraphicsDevice();
    CWGraphicsDevice* wrapper = device->GetDeviceWrapper();
    wrapper->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    wrapper->BeginScene();
    wrapper->EndScene();
    return device->GetContext()->Present() == S_OK;
}

void BM_StartUpToFirstPresentedFrame(benchmark::State& state)
{
    double slowest = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        CCoreEngine engine;
        const bool started = StartAndPresent(engine);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        engine.Shutdown();
        state.ResumeTiming();
        if (!started)
        {
            state.SkipWithError("the engine did not start or present");
            return;
        }
        slowest = seconds > slowest ? seconds : slowest;
    }
    state.counters["slowest_s"] = slowest;
    state.counters["target_s"] = kTargetSeconds;
    if (slowest > kTargetSeconds)
        state.SkipWithError("start-up to the first presented frame took longer than one second");
}
BENCHMARK(BM_StartUpToFirstPresentedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
