// The temporary sprites' three passes on OpenGL (llvmpipe) at the display's mode nearest 1280 x 720
// (under xvfb-run -a the display decides), over the sample event: 300 live sprites (100 stunt icons in
// their flight, 100 pointers following the level's Drobbles, both glowing, and 100 pictures at negative
// depth, which only the overlay pass draws), drawn by the main pass (`RenderAll`), the glow pass
// (`Render`) and the overlay pass (`RenderOverlay`), then the present and the wait for the device. The
// comparator, interleaved frame by frame on the same device: the same quads as plain `CGraphicsLayer`s
// (each sprite's quad as its text object placed it, its picture and effect), the layers of each pass
// drawn in that pass with the sprites' blend. Goal: the median frame within 1.2 x the layers'.
// The clips of the game's clip sprites are drawn as pictures here: a clip's draw is the clip's cost.
// Run from the build folder.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace
{

constexpr double kGoalRatio = 1.2;
constexpr int kEachKind = 100;
constexpr const char* kIcons[3] = {"StuntIcons/Floating_Slide.dds", "StuntIcons/Floating_Split.dds",
                                   "StuntIcons/Floating_Sniper.dds"};

// The 300 sprites in the scene's list, over the level's middle.
void MakeSprites(CGameScene& scene, CTextureHandle* const (&apIcons)[3])
{
    const float fWidth = scene.m_fRight - scene.m_fLeft;
    const float fHeight = scene.m_fTop - scene.m_fBottom;
    const auto at = [&](int i, float fDepth)
    {
        return D3DXVECTOR3(scene.m_fLeft + fWidth * (0.1f + 0.8f * static_cast<float>(i % 20) / 19.0f),
                           scene.m_fBottom + fHeight * (0.2f + 0.6f * static_cast<float>(i / 20) / 4.0f),
                           fDepth);
    };
    for (int i = 0; i < kEachKind; ++i)
    {
        // In their flight for the whole run: the fade time is longer than the life.
        auto* pIcon = new CTempSprite(apIcons[i % 3], at(i, 20.0f + static_cast<float>(i % 7)), 1.0e6f, 0.3f,
                                      2.0e6f, 0.0f);
        pIcon->SetKind(kSpriteKindStuntIcon);
        pIcon->m_fGlow = 1.0f;
        auto* pPointer = new CTempSprite(apIcons[(i + 1) % 3], at(i, 10.0f), 1.0e6f, 0.3f, 0.5f, 0.0f);
        if (scene.m_Groups.GetSize() > 0)
            pPointer->SetFollowedGroup(scene.m_Groups[i % scene.m_Groups.GetSize()]);
        pPointer->m_fGlow = 1.0f;
        auto* pOverlay = new CTempSprite(apIcons[(i + 2) % 3], at(i, -1.0f), 1.0e6f, 0.3f, 0.5f, 0.0f);
        pOverlay->SetKind(kSpriteKindAnnouncement);
    }
}

// A plain layer with the quad, picture and effect the sprite's text object was last drawn with.
struct TLayerCopy
{
    CGraphicsLayer* pLayer = nullptr;
    bool bMain = false;
    bool bGlow = false;
    bool bOverlay = false;
};

// The layers live in the deque (more than the layers' pool holds).
std::vector<TLayerCopy> LayersLike(const CTempSpriteList& list, std::deque<CGraphicsLayer>& store)
{
    std::vector<TLayerCopy> layers;
    for (int i = 0; i < list.GetSize(); ++i)
    {
        const CTempSprite& sprite = *list.GetAt(i);
        const CTextObject* pText = sprite.m_pTextObject;
        if (!pText || pText->GetVertexCount() != 4)
            continue;
        TLayerCopy copy;
        copy.pLayer = &store.emplace_back();
        CGraphicsLayer& layer = *copy.pLayer;
        const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
        layer.CreateQuad(zero, zero, zero);
        for (unsigned v = 0; v < 4; ++v)
            layer.GetVertices()[v] = pText->GetVertices()[v];
        layer.UploadGeometry(1, 0);
        layer.m_matWorld = pText->m_matWorld;
        layer.SetEffect(pText->GetEffect());
        layer.SetTexture(pText->GetTexture());
        copy.bMain = sprite.m_vPosition.z >= 0.0f;
        copy.bGlow = sprite.m_fGlow > 0.0f;
        copy.bOverlay = sprite.m_vPosition.z < 0.0f;
        layers.push_back(std::move(copy));
    }
    return layers;
}

void SpriteStates(CWGraphicsDevice& device)
{
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void DrawLayers(std::vector<TLayerCopy>& layers, CWGraphicsDevice& device)
{
    SpriteStates(device);
    if (!layers.empty())
    {
        if (CBaseEffect* pEffect = layers.front().pLayer->GetEffect())
            pEffect->SetTechnique(pEffect->GetTechnique(0));
    }
    for (bool TLayerCopy::*pass : {&TLayerCopy::bMain, &TLayerCopy::bGlow, &TLayerCopy::bOverlay})
    {
        for (TLayerCopy& copy : layers)
        {
            if (copy.*pass)
                copy.pLayer->Render(1);
        }
    }
}

void BM_SpriteThreePasses(benchmark::State& state)
{
    GetThreadWorkManager().Initialize(2);
    TLevelShotOptions options;
    std::vector<double> frames;
    std::vector<double> layerFrames;
    std::size_t nLayers = 0;
    CTextureHandle* apIcons[3] = {};
    {
        CLevelShotSession session(options);
        CGameScene* pScene = session.Scene();
        CGameManager* pManager = gGlobalGameManager;
        if (!pScene || !pManager)
        {
            state.SkipWithError("no OpenGL device or no sample event (run from the build folder under "
                                "xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        session.RunUpdates(10);
        // One whole frame sets the camera the sprites are placed through.
        session.DrawFrame();
        pManager->m_strGUIFolder = "Data/GUI/";
        for (int i = 0; i < 3; ++i)
            pManager->LoadGUITexture(String(kIcons[i]), &apIcons[i], 0);
        // A shot leaves the sprites out; the benchmark puts the list back.
        pScene->m_pSprites = new CTempSpriteList();
        MakeSprites(*pScene, apIcons);
        pScene->m_pSprites->Update();
        CWGraphicsDevice& device = *session.Device().GetDeviceWrapper();
        const auto drawSprites = [&]
        {
            device.BeginScene();
            device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f,
                         0);
            pScene->m_pSprites->RenderAll(1.0f);
            pScene->m_pSprites->Render();
            pScene->m_pSprites->RenderOverlay(1.0f);
            device.EndScene();
            session.PresentAndWait();
        };
        drawSprites();
        std::deque<CGraphicsLayer> store;
        std::vector<TLayerCopy> layers = LayersLike(*pScene->m_pSprites, store);
        nLayers = layers.size();
        if (nLayers != static_cast<std::size_t>(3 * kEachKind) || !apIcons[0])
        {
            state.SkipWithError("the sprites' pictures or quads are missing (run from the build folder)");
        }
        else
        {
            for (auto _ : state)
            {
                const auto start = std::chrono::steady_clock::now();
                drawSprites();
                frames.push_back(MillisecondsSince(start));
                state.PauseTiming();
                const auto layerStart = std::chrono::steady_clock::now();
                device.BeginScene();
                device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u,
                             1.0f, 0);
                DrawLayers(layers, device);
                device.EndScene();
                session.PresentAndWait();
                layerFrames.push_back(MillisecondsSince(layerStart));
                state.ResumeTiming();
            }
        }
        // The layers, the sprites and the pictures go before the device.
        layers.clear();
        store.clear();
        delete pScene->m_pSprites;
        pScene->m_pSprites = nullptr;
        for (CTextureHandle*& pIcon : apIcons)
            ReleaseTextureHandle(&pIcon);
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double layersP50 = Percentile(layerFrames, 0.5);
    const double ratio = layersP50 > 0.0 ? p50 / layersP50 : 0.0;
    state.counters["quads"] = static_cast<double>(nLayers);
    state.counters["p50_ms"] = p50;
    state.counters["layers_p50_ms"] = layersP50;
    state.counters["p50_over_layers"] = ratio;
    std::printf(
        "300 sprites, three passes %.3f ms, the same quads as layers %.3f ms (medians): %.2fx, goal at "
        "most %.1fx: %s\n",
        p50, layersP50, ratio, kGoalRatio, ratio > 0.0 && ratio <= kGoalRatio ? "met" : "missed");
}
BENCHMARK(BM_SpriteThreePasses)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
