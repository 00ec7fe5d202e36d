// Graphics layers and wide lines on OpenGL (llvmpipe) at 1280 x 720, each against the same work done
// with plain OpenGL in the same run:
// - blended 48 x 48 sprites drawn as pooled-quad layers through CGraphicsLayer::Render (100 layers,
//   each carried to its next sprite's place and drawn again, as the layer pool holds 128: by its
//   world matrix, and in a second row by SetQuad) inside a batch scope over the frame, as the game's
//   scene and menus open one, which makes each run of layers one draw, against the sprite scene drawn
//   one sprite per draw with plain OpenGL into the same shown window; goal: median frame within 1.15x
//   (the calling thread's processor time per frame is printed beside it);
// - 500 polylines of 20 points in 3 widths added to CLineRender and flushed, against uploading and
//   drawing the same vertices and indices with plain OpenGL; goal: within 1.3x and at most 0.3 ms of
//   processor time for adding and flushing.
// Each iteration is one frame of both, so load from elsewhere on the machine falls on both alike.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/ProcessMemory.h"
#include "coreengine/bench/BenchClock.h"
#include "platform/d3d9/bench/PlainGLLines.h"
#include "platform/d3d9/bench/PlainGLSprites.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <benchmark/benchmark.h>

#include "SourceDir.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using benchclock::Median;
using benchclock::Milliseconds;
using benchclock::ThreadCpuMilliseconds;
using spritebench::kScreenHeight;
using spritebench::kScreenWidth;
using spritebench::kSpriteSize;
using spritebench::SpriteScene;
using spritebench::SpriteVertex;

constexpr UINT kMaxSprites = 5000;
constexpr int kLayers = 100;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

struct DeleteLayer
{
    void operator()(CGraphicsLayer* layer) const { delete layer; }
};

// The engine's device on OpenGL with the scene's textures and a set of layers, for the whole program.
class CEngineScene
{
public:
    CEngineScene()
    {
        // The heap as the game sets it at start: a discarding buffer update gives the driver's buffer new
        // storage, which with the C library's defaults is sometimes a fresh mapping a frame (new pages
        // touched and zeroed: twice the calling thread's time in some runs) and sometimes reused heap.
        KeepFreedMemoryForReuse();
        m_Device->SetContentFolders(RE_SOURCE_DIR "/content/Data/Shaders/",
                                    RE_SOURCE_DIR "/content/Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = WindowProcedure;
        desc.nWidth = kScreenWidth;
        desc.nHeight = kScreenHeight;
        if (!m_Device->Initialize(&desc))
            return;
        const D3DVIEWPORT9 screen{0, 0, kScreenWidth, kScreenHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        D3DXMATRIX projection;
        D3DXMATRIX view;
        // World units are pixels here, y upwards.
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(kScreenWidth), 0.0f,
                                   static_cast<float>(kScreenHeight), -10.0f, 10.0f);
        D3DXMatrixIdentity(&view);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(view);
        m_pSprite = MakeTexture(64, SpriteScene::SpritePixels());
        m_pBackground = MakeTexture(256, SpriteScene::BackgroundPixels());
        m_Background.reset(new CGraphicsLayer(D3DXVECTOR3(kScreenWidth * 0.5f, kScreenHeight * 0.5f, 0.0f),
                                              D3DXVECTOR3(kScreenWidth * 0.5f, kScreenHeight * 0.5f, 0.0f)));
        m_Background->SetTexture(m_pBackground);
        m_Background->SetEffectByName("BasicEffect.fx");
        for (int i = 0; i < kLayers; ++i)
        {
            m_Layers.emplace_back(new CGraphicsLayer(D3DXVECTOR3(0, 0, 0),
                                                     D3DXVECTOR3(kSpriteSize * 0.5f, kSpriteSize * 0.5f, 0)));
            m_Layers.back()->SetTexture(m_pSprite);
            m_Layers.back()->SetEffectByName("BasicEffect.fx");
        }
        m_bReady = m_pSprite && m_pBackground && m_Background->GetEffect();
    }
    ~CEngineScene()
    {
        m_Layers.clear();
        m_Background.reset();
        ReleaseTextureHandle(&m_pSprite);
        ReleaseTextureHandle(&m_pBackground);
        GetLineRender()->Release();
    }

    bool Ready() const { return m_bReady; }
    CGraphicsDevice& Device() { return *m_Device; }

    // How a layer reaches its sprite's place: its world matrix, or its quad written there.
    enum class Move
    {
        ByWorldMatrix,
        ByQuad
    };

    // Every layer's quad around the origin and its world matrix the identity, whichever way the
    // previous benchmark moved them.
    void ResetLayers()
    {
        const float half = kSpriteSize * 0.5f;
        for (auto& layer : m_Layers)
        {
            layer->SetQuad(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(half, half, 0));
            D3DXMatrixIdentity(&layer->m_matWorld);
        }
    }

    void RenderSprites(const SpriteScene& scene, UINT frame, Move move)
    {
        CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
        // As the game's scene and menus do: runs of layers that share effect, technique and texture
        // reach the driver as one draw, and whatever else is drawn or set draws the run first.
        const CQuadBatchScope batch;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        DrawLayers(scene, frame, move);
        device->EndScene();
        m_Device->GetContext()->Present();
        m_Device->GetContext()->WaitForGPU();
    }

private:
    // The background and every sprite's layer.
    void DrawLayers(const SpriteScene& scene, UINT frame, Move move)
    {
        CBaseEffect* effect = m_Background->GetEffect();
        effect->SetTechniqueByName("Background");
        m_Background->Render(1);
        effect->SetTechniqueByName("Blended");
        const float half = kSpriteSize * 0.5f;
        for (UINT first = 0; first < scene.SpriteCount(); first += kLayers)
        {
            const UINT count = std::min<UINT>(kLayers, scene.SpriteCount() - first);
            m_Corners.resize(static_cast<std::size_t>(count) * 4);
            scene.WriteSprites(frame, first, count, m_Corners.data());
            for (UINT i = 0; i < count; ++i)
            {
                const SpriteVertex& topLeft = m_Corners[static_cast<std::size_t>(i) * 4];
                CGraphicsLayer& layer = *m_Layers[i];
                const float x = topLeft.x + half;
                const float y = static_cast<float>(kScreenHeight) - topLeft.y - half;
                if (move == Move::ByQuad)
                    layer.SetQuad(D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(half, half, 0.0f));
                else
                    D3DXMatrixTranslation(&layer.m_matWorld, x, y, 0.0f);
                layer.Render(1);
            }
        }
    }

    CTextureHandle* MakeTexture(UINT size, const std::vector<std::uint32_t>& pixels)
    {
        CWGraphicsTexture* texture = nullptr;
        if (!m_Device->GetDeviceWrapper()->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                         &texture))
            return nullptr;
        D3DLOCKED_RECT locked{};
        if (texture->LockRect(0, &locked, nullptr, 0))
        {
            for (UINT y = 0; y < size; ++y)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch),
                            &pixels[static_cast<std::size_t>(y) * size], size * 4);
            texture->UnlockRect(0);
        }
        return new CTextureHandle("bench", texture, CTextureHandle::kLoadNever);
    }

    std::unique_ptr<CGraphicsDevice> m_Device = std::make_unique<CGraphicsDevice>();
    CTextureHandle* m_pSprite = nullptr;
    CTextureHandle* m_pBackground = nullptr;
    std::unique_ptr<CGraphicsLayer, DeleteLayer> m_Background;
    std::vector<std::unique_ptr<CGraphicsLayer, DeleteLayer>> m_Layers;
    std::vector<SpriteVertex> m_Corners;
    bool m_bReady = false;
};

CEngineScene* Engine()
{
    static std::unique_ptr<CEngineScene> scene = std::make_unique<CEngineScene>();
    return scene->Ready() ? scene.get() : nullptr;
}

spritebench::PlainGLSprites* PlainSprites()
{
    // Made after the engine's device, whose window it presents into.
    static std::unique_ptr<spritebench::PlainGLSprites> sprites =
        spritebench::PlainGLSprites::Create(kMaxSprites, plaingl::PlainWindow::OfCurrentContext);
    return sprites.get();
}

linebench::PlainGLLines* PlainLines()
{
    static std::unique_ptr<linebench::PlainGLLines> lines = linebench::PlainGLLines::Create();
    return lines.get();
}

void MeasureLayersAgainstPlainOpenGL(benchmark::State& state, CEngineScene::Move move)
{
    CEngineScene* engine = Engine();
    spritebench::PlainGLSprites* plain = PlainSprites();
    if (!engine || !plain)
    {
        state.SkipWithError("a renderer could not start");
        return;
    }
    engine->ResetLayers();
    const SpriteScene scene(static_cast<UINT>(state.range(0)));
    // One draw per sprite on both sides.
    const std::vector<UINT> draws(scene.SpriteCount(), 1u);
    UINT frame = 0;
    engine->RenderSprites(scene, frame, move);
    plain->RenderFrame(scene, draws, frame++);
    benchclock::FrameTimes layerTimes;
    benchclock::FrameTimes plainTimes;
    for (auto _ : state)
    {
        layerTimes.Measure([&] { engine->RenderSprites(scene, frame, move); });
        plainTimes.Measure([&] { plain->RenderFrame(scene, draws, frame++); });
    }
    const double layers = layerTimes.MedianMs();
    const double opengl = plainTimes.MedianMs();
    state.counters["layers_ms"] = layers;
    state.counters["opengl_ms"] = opengl;
    state.counters["ratio"] = opengl > 0.0 ? layers / opengl : 0.0;
    state.counters["goal_ratio"] = 1.15;
    state.counters["layers_cpu_ms"] = layerTimes.MedianCpuMs();
    state.counters["opengl_cpu_ms"] = plainTimes.MedianCpuMs();
    state.counters["layers_all_cpu_ms"] = layerTimes.MedianProcessCpuMs();
    state.counters["opengl_all_cpu_ms"] = plainTimes.MedianProcessCpuMs();
    state.counters["back_buffer_height"] = static_cast<double>(engine->Device().GetBackBufferDesc().Height);
}
void BM_LayersAgainstPlainOpenGL(benchmark::State& state)
{
    MeasureLayersAgainstPlainOpenGL(state, CEngineScene::Move::ByWorldMatrix);
}
BENCHMARK(BM_LayersAgainstPlainOpenGL)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

// The same sprites with every layer's quad written at its sprite's place before it draws.
void BM_LayersMovedByQuadAgainstPlainOpenGL(benchmark::State& state)
{
    MeasureLayersAgainstPlainOpenGL(state, CEngineScene::Move::ByQuad);
}
BENCHMARK(BM_LayersMovedByQuadAgainstPlainOpenGL)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

// 500 polylines of 20 points, a third of them in each width.
void AddPolylines(CLineRender& lines, UINT frame)
{
    const float widths[] = {2.0f, 3.0f, 5.0f};
    float points[40];
    const float drift = static_cast<float>(frame % 32u);
    for (int line = 0; line < 500; ++line)
    {
        const float y = 10.0f + static_cast<float>(line % 70) * 10.0f + drift * 0.1f;
        for (int i = 0; i < 20; ++i)
        {
            points[i * 2] = 20.0f + static_cast<float>(line / 70) * 170.0f + static_cast<float>(i) * 8.0f;
            points[i * 2 + 1] = y + static_cast<float>((i * 7 + line) % 5);
        }
        lines.AddPolyline(points, 20, 0xC0FFFFFFu, widths[line * 3 / 500]);
    }
}

void BM_LineRenderAgainstPlainOpenGL(benchmark::State& state)
{
    CEngineScene* engine = Engine();
    linebench::PlainGLLines* plain = PlainLines();
    CLineRender* lines = GetLineRender();
    if (!engine || !plain || !lines->Initialize(engine->Device().GetDeviceWrapper()))
    {
        state.SkipWithError("a renderer could not start");
        return;
    }
    CWGraphicsDevice* device = engine->Device().GetDeviceWrapper();
    std::vector<double> engineTimes;
    std::vector<double> engineCpu;
    std::vector<double> addCpu;
    std::vector<double> plainCpu;
    std::vector<double> plainTimes;
    std::vector<CLineRender::TLineVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<linebench::TPlainLineBatch> batches;
    UINT frame = 0;
    for (auto _ : state)
    {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        AddPolylines(*lines, frame);
        const double cpuAdded = ThreadCpuMilliseconds();
        const double addMs = Milliseconds(start);
        // The plain side draws exactly this geometry (copied outside the timing).
        vertices.assign(lines->GetVertices().begin(), lines->GetVertices().end());
        indices.assign(lines->GetIndices().begin(), lines->GetIndices().end());
        batches.clear();
        for (const CLineRender::TLineBatch& batch : lines->GetBatches())
            batches.push_back({batch.nFirstIndex, batch.nFirstVertex, batch.nVertexCount, batch.nIndexCount});
        start = std::chrono::steady_clock::now();
        const double cpuFlush = ThreadCpuMilliseconds();
        lines->Flush();
        const double cpuEnd = ThreadCpuMilliseconds();
        device->EndScene();
        engine->Device().GetContext()->WaitForGPU();
        engineTimes.push_back(addMs + Milliseconds(start));
        engineCpu.push_back((cpuAdded - cpuStart) + (cpuEnd - cpuFlush));
        addCpu.push_back(cpuAdded - cpuStart);

        start = std::chrono::steady_clock::now();
        const double plainStart = ThreadCpuMilliseconds();
        plain->DrawFrame(vertices.data(), vertices.size(), indices.data(), indices.size(), batches);
        plainCpu.push_back(ThreadCpuMilliseconds() - plainStart);
        plainTimes.push_back(Milliseconds(start));
        ++frame;
    }
    const double engineMs = Median(engineTimes);
    const double opengl = Median(plainTimes);
    state.counters["lines_ms"] = engineMs;
    state.counters["opengl_ms"] = opengl;
    state.counters["ratio"] = opengl > 0.0 ? engineMs / opengl : 0.0;
    state.counters["goal_ratio"] = 1.3;
    state.counters["cpu_ms"] = Median(engineCpu);
    state.counters["add_cpu_ms"] = Median(addCpu);
    state.counters["opengl_cpu_ms"] = Median(plainCpu);
    state.counters["goal_cpu_ms"] = 0.3;
    state.counters["batches"] = static_cast<double>(batches.size());
}
BENCHMARK(BM_LineRenderAgainstPlainOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
