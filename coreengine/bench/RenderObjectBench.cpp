// The renderer's own work on the null device, without a GPU: CRenderObject::Render with the game's
// "BasicEffect.fx" (parameters, passes, draw call; goal: at most 2 microseconds per object) and the
// wide-line renderer's adding and flushing.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <benchmark/benchmark.h>

#include "SourceDir.h"
#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

constexpr int kObjects = 1000;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};

class CNullScene
{
public:
    CNullScene()
    {
        // The null device's log allocates room for every drawn vertex; keeping freed memory in the
        // process stops those allocations from faulting pages in again at every frame.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        SetD3D9Backend(D3D9Backend::Null);
        m_Device->SetContentFolders(RE_SOURCE_DIR "/content/Data/Shaders/",
                                    RE_SOURCE_DIR "/content/Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = WindowProcedure;
        desc.nWidth = 1280;
        desc.nHeight = 720;
        if (!m_Device->Initialize(&desc))
            return;
        D3DXMATRIX projection;
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 1920.0f, 0.0f, 1080.0f, -10.0f, 10.0f);
        m_Device->SetProjectionMatrix(projection);
        for (int i = 0; i < kObjects; ++i)
        {
            std::unique_ptr<CRenderObject, DeleteObject> object(new CRenderObject());
            if (!object)
                return;
            if (i % 2)
                object->CreateQuad(D3DXVECTOR3(static_cast<float>(i), 0, 0), D3DXVECTOR3(48, 0, 0),
                                   D3DXVECTOR3(0, 48, 0));
            else
                object->CreateGrid(4, 4, D3DXVECTOR3(static_cast<float>(i), 0, 0), D3DXVECTOR3(24, 0, 0),
                                   D3DXVECTOR3(0, 24, 0));
            object->LoadEffect("BasicEffect.fx");
            m_Objects.push_back(std::move(object));
        }
        m_bReady = m_Objects.front()->GetEffect() != nullptr;
    }
    ~CNullScene()
    {
        m_Objects.clear();
        GetLineRender()->Release();
    }

    bool Ready() const { return m_bReady; }
    CWGraphicsDevice* Wrapper() const { return m_Device->GetDeviceWrapper(); }
    std::vector<std::unique_ptr<CRenderObject, DeleteObject>>& Objects() { return m_Objects; }
    void ClearLog() { D3D9TestClearDrawLog(m_Device->GetDeviceWrapper()->GetD3DDevice()); }

private:
    std::unique_ptr<CGraphicsDevice> m_Device = std::make_unique<CGraphicsDevice>();
    std::vector<std::unique_ptr<CRenderObject, DeleteObject>> m_Objects;
    bool m_bReady = false;
};

CNullScene& Scene()
{
    static CNullScene scene;
    return scene;
}

void BM_RenderObjectRenderOnTheNullDevice(benchmark::State& state)
{
    CNullScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("the null device or the effect could not be had");
        return;
    }
    for (auto _ : state)
    {
        for (auto& object : scene.Objects())
            object->Render(1);
        state.PauseTiming();
        // The null device keeps a log of every draw; emptying it is not the object's work.
        scene.ClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["s_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kObjects),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["goal_s_per_object"] = 2.0e-6;
}
BENCHMARK(BM_RenderObjectRenderOnTheNullDevice)->Unit(benchmark::kMicrosecond);

// The wide-line renderer's own work for 500 polylines of 20 points in 3 widths: building the strips,
// sorting the batches, the falloff textures and the draw calls, without a GPU behind them. Goal: at
// most 0.3 ms.
void BM_LineRenderAddAndFlushOnTheNullDevice(benchmark::State& state)
{
    CNullScene& scene = Scene();
    CLineRender* lines = GetLineRender();
    if (!scene.Ready() || !lines->Initialize(scene.Wrapper()))
    {
        state.SkipWithError("the null device or the line renderer could not be had");
        return;
    }
    const D3DVIEWPORT9 screen{0, 0, 1280, 720, 0.0f, 1.0f};
    scene.Wrapper()->SetViewport(&screen);
    const float widths[] = {2.0f, 3.0f, 5.0f};
    float points[40];
    double addSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int line = 0; line < 500; ++line)
        {
            for (int i = 0; i < 20; ++i)
            {
                points[i * 2] = 20.0f + static_cast<float>(line / 70) * 170.0f + static_cast<float>(i) * 8.0f;
                points[i * 2 + 1] = 10.0f + static_cast<float>(line % 70) * 10.0f + static_cast<float>(i % 5);
            }
            lines->AddPolyline(points, 20, 0xC0FFFFFFu, widths[line * 3 / 500]);
        }
        addSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines->Flush();
        state.PauseTiming();
        scene.ClearLog();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 0.3;
    // The null device copies every drawn vertex into its log; adding is the renderer's work alone.
    state.counters["add_ms"] = addSeconds * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineRenderAddAndFlushOnTheNullDevice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
