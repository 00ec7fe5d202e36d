// One update step of 60 small alpha clips (128 x 128) decoding on the worker pool: each wrapper
// advances and queues its decode, then each binds its textures (waiting for its job and uploading the
// planes), as faces and layers do in a frame. The target is 3 ms a step; the same step decoding
// synchronously is the comparator. The faces' own clips are sampled often and keep four-channel
// planes: the same step with sixty such players shows what thirty faces' eyes and mouths cost.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "videocodec/ZvdWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{

constexpr int kClips = 60;
constexpr std::uint32_t kSize = 128;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

std::string WriteClip()
{
    TZvdWriterOptions o;
    o.nWidth = kSize;
    o.nHeight = kSize;
    o.bAlpha = true;
    o.nQuality = 75;
    o.nKeyInterval = 30;
    CZvdWriter writer(o);
    std::vector<std::uint8_t> y(kSize * kSize), a(kSize * kSize), cb(kSize * kSize / 4),
        cr(kSize * kSize / 4);
    for (std::uint32_t f = 0; f < 60; ++f)
    {
        for (std::uint32_t i = 0; i < kSize * kSize; ++i)
        {
            const double x = i % kSize, v = i / kSize;
            y[i] = static_cast<std::uint8_t>(120 + 80 * std::sin((x + f * 3) * 0.1) * std::cos(v * 0.07));
            a[i] =
                static_cast<std::uint8_t>(std::hypot(x - 64, v - 64) < 50 + 10 * std::sin(f * 0.2) ? 255 : 0);
        }
        for (std::uint32_t i = 0; i < kSize * kSize / 4; ++i)
        {
            cb[i] = static_cast<std::uint8_t>(128 + 40 * std::sin(i * 0.01 + f * 0.1));
            cr[i] = static_cast<std::uint8_t>(128 - 30 * std::cos(i * 0.013));
        }
        writer.AddFrame(TZvdSourceFrame{y.data(), cb.data(), cr.data(), a.data()});
    }
    const std::vector<std::uint8_t> stream = writer.Finish();
    const std::string path = (std::filesystem::temp_directory_path() / "re-video-pool-bench.zvd").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    return path;
}

void Step(benchmark::State& state, int async, int sampledOften = 0)
{
    SetD3D9Backend(D3D9Backend::Null);
    CGraphicsDevice device;
    TWindowDesc desc;
    desc.pfnWndProc = WindowProcedure;
    desc.nWidth = 640;
    desc.nHeight = 360;
    if (!device.Initialize(&desc))
    {
        state.SkipWithError("no graphics device");
        return;
    }
    CThreadWorkManager& pool = GetThreadWorkManager();
    pool.Initialize(128);
    gVideoAsyncDecode = async;
    const std::string path = WriteClip();
    auto source = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    source->Preload("Pool.zvd", path.c_str());
    source->SetSampledOften(sampledOften);
    std::vector<std::unique_ptr<CVideoWrapper>> clips;
    for (int i = 0; i < kClips; ++i)
    {
        clips.emplace_back(CreateVideoInstance(source.get()));
        clips.back()->SetTime(static_cast<float>(i) * 0.03f);
    }
    CBaseEffect* effect = device.GetEffect("SimpleVideo.fx");
    for (auto _ : state)
    {
        for (auto& clip : clips)
            clip->Update(1);
        for (auto& clip : clips)
            clip->BindTextures(effect);
    }
    clips.clear();
    source.reset();
    if (effect)
        effect->Release();
    gVideoAsyncDecode = 0;
    pool.Shutdown();
    device.Shutdown();
}

void BM_SixtyAlphaClipsOnThePool(benchmark::State& state)
{
    Step(state, 1);
}
void BM_SixtyAlphaClipsSynchronous(benchmark::State& state)
{
    Step(state, 0);
}
void BM_SixtyAlphaClipsSampledOftenOnThePool(benchmark::State& state)
{
    Step(state, 1, 1);
}

BENCHMARK(BM_SixtyAlphaClipsOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SixtyAlphaClipsSynchronous)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SixtyAlphaClipsSampledOftenOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
