// The front end's costs, each against a yardstick in the same run, interleaved iteration by iteration.
// Run from the build folder under xvfb-run -a (the OpenGL case needs a display; the others use the
// null device). The content is the build's Data/.
//
// - BM_LayerTreesFrame: 512 textured interface layers in 16 trees (a root and 31 children each) drawn
//   at 1280 x 720 on OpenGL (llvmpipe), presented and waited for, against the same 512 quads drawn
//   straight as graphics layers with the same effect, states and textures. Goal: median within 1.15x.
// - BM_LayerTreesUpdate: the 16 roots moving (their children follow) through the trees' Update and the
//   vertex upload, against as many graphics-layer moves (a quad rewritten and uploaded). Goal: within
//   2x and at most 50 us.
// - BM_MenuDrawText: a menu's 100 lines drawn by the menu base against the same 100 lines printed
//   with the engine's text printer in the same font. Goal: within 1.2x.
// - BM_HUDUpdateAndDraw: the Freestyle HUD with its combo panel and three trophies, one update and
//   one draw in a begun frame, against the same interface layers updated and drawn directly, in CPU
//   time of the game's thread (the clips decode on two workers, as in the game). Goal: at most 60 us
//   and within 1.5x.
// - BM_EventViewFrame: the stage menu's event view of a five-event stage (the cards with their title
//   and star clips, the pyramid, the trophies, the mini leaderboard, the rank bar) drawn by the menu
//   manager at 1280 x 720 on OpenGL (llvmpipe), presented and waited for, against the same clips
//   drawn as plain CVideoWrapper_ZVI::Render quads over the same rectangles. Goal: median within 1.2x.
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInfo.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/StagesMenu.h"
#include "powder/Scene/GameMode.h"
#include "powder/bench/BenchReport.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "powder/tests/GUI/HUDScene.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr int kTrees = 16;
constexpr int kLayersPerTree = 32;
constexpr int kMenuLines = 100;
constexpr unsigned kDecodeWorkers = 2;

// Goals: our time over the yardstick's, and an absolute bound where the goal has one.
constexpr double kFrameRatioGoal = 1.15;
constexpr double kUpdateRatioGoal = 2.0;
constexpr double kUpdateGoalUs = 50.0;
constexpr double kTextRatioGoal = 1.2;
constexpr double kHUDRatioGoal = 1.5;
constexpr double kHUDGoalUs = 60.0;
constexpr double kEventViewRatioGoal = 1.2;

// CPU time of the calling thread.
double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

// One game update's clocks.
void Advance(CGameManager& manager)
{
    ++manager.m_nFrameCount;
    manager.m_fTotalTime += kGameFrameStep;
    manager.m_fFrameStep = kGameFrameStep;
}

// The world of the front end, or the reason it could not start.
struct TGUIBenchWorld
{
    explicit TGUIBenchWorld(D3D9Backend eBackend)
    {
        TGUIWorldOptions options;
        options.eBackend = eBackend;
        error = world.Start(options);
        if (!error.empty())
            error = "no front end (run from the build folder, under xvfb-run -a for OpenGL): " + error;
    }
    // False, with the benchmark skipped and the reason given, when the world could not start.
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }

    CRecordingSoundPlayer sounds;
    CGUIWorld world;
    std::string error;
};

// 16 trees of 32 layers over a 4 x 4 grid of the screen: each root in the middle of its cell, its 31
// children spread over the cell. The 512 layers take every text object, so the menu's own three go
// back to the pool first.
struct TTreesBench : TGUIBenchWorld
{
    explicit TTreesBench(D3D9Backend eBackend) : TGUIBenchWorld(eBackend)
    {
        if (!error.empty())
            return;
        GameMenu& menu = world.Menu();
        for (CTextObject** ppText : {&menu.m_pMenuText, &menu.m_pLabelText, &menu.m_pSmallText})
        {
            delete *ppText;
            *ppText = nullptr;
        }
        for (int t = 0; t < kTrees && error.empty(); ++t)
        {
            const int cx = 160 + 320 * (t % 4);
            const int cy = 90 + 180 * (t / 4);
            CGUILayer* pRoot = Add(cx, cy);
            if (!pRoot)
                break;
            roots.push_back(pRoot);
            for (int c = 1; c < kLayersPerTree; ++c)
                if (CGUILayer* pChild = Add(cx - 112 + 32 * (c % 8), cy - 60 + 40 * (c / 8)))
                    pRoot->AddChild(pChild);
        }
    }
    ~TTreesBench()
    {
        for (CGUILayer* pRoot : roots)
            CGUILayer::Destroy(pRoot);
    }
    TTreesBench(const TTreesBench&) = delete;
    TTreesBench& operator=(const TTreesBench&) = delete;

    // A layer of the trees; null (with the error said) when the pool or the text objects ran out.
    CGUILayer* Add(int px, int py)
    {
        CGUILayer* pLayer = world.TextureLayer("LevelRect.dds", px, py);
        if (!pLayer || !pLayer->GetRenderObject())
        {
            CGUILayer::Destroy(pLayer);
            error = "the layer pool or the text objects ran out";
            return nullptr;
        }
        all.push_back(pLayer);
        return pLayer;
    }

    std::vector<CGUILayer*> roots;
    std::vector<CGUILayer*> all;
};

void BM_LayerTreesFrame(benchmark::State& state)
{
    TTreesBench bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    const std::vector<CGUILayer*>& roots = bench.roots;
    const std::vector<CGUILayer*>& all = bench.all;
    CGraphicsContext* pContext = world.Device().GetContext();
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->Present();
        pContext->WaitForGPU();
    };
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        world.BeginFrame();
        for (CGUILayer* pRoot : roots)
            pRoot->Render(1.0f);
        finish();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (CGUILayer* pLayer : all)
            pLayer->GetRenderObject()->CGraphicsLayer::Render(1);
        finish();
        yardstick.push_back(MillisecondsSince(start));
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "ms", kFrameRatioGoal, 0.0);
}
BENCHMARK(BM_LayerTreesFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayerTreesUpdate(benchmark::State& state)
{
    TTreesBench bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    const std::vector<CGUILayer*>& roots = bench.roots;
    const std::vector<CGUILayer*>& all = bench.all;
    // Each root travels a long way slowly, so every update moves it and its children.
    const auto restart = [&]
    {
        for (int t = 0; t < kTrees; ++t)
            roots[static_cast<std::size_t>(t)]->AnimateToPixelCentre(160 + 320 * (3 - t % 4),
                                                                     90 + 180 * (3 - t / 4), 1.0f, 1000.0f);
    };
    restart();
    std::vector<D3DXVECTOR3> centres;
    std::vector<D3DXVECTOR3> halves;
    for (CGUILayer* pLayer : all)
    {
        centres.push_back(pLayer->GetRenderObject()->GetCenter());
        halves.push_back(D3DXVECTOR3(0.1f, 0.05f, 0.0f));
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    float offset = 0.0f;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Advance(world.Manager());
        for (CGUILayer* pRoot : roots)
            pRoot->Update();
        for (CGUILayer* pRoot : roots)
            pRoot->FlushVertices();
        ours.push_back(MicrosecondsSince(start));

        state.PauseTiming();
        offset += 1e-4f;
        start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            const D3DXVECTOR3 centre(centres[i].x + offset, centres[i].y, centres[i].z);
            all[i]->GetRenderObject()->SetQuad(centre, halves[i]);
        }
        yardstick.push_back(MicrosecondsSince(start));
        if (!roots[0]->m_bAnimating)
            restart();
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "us", kUpdateRatioGoal, kUpdateGoalUs);
}
BENCHMARK(BM_LayerTreesUpdate)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MenuDrawText(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    GameMenu& menu = world.Menu();
    menu.m_bShowMenus = 1;
    CBaseMenu list;
    list.Initialize(u"Bench");
    std::vector<std::u16string> lines;
    for (int i = 0; i < kMenuLines; ++i)
    {
        const std::string line = "Line " + std::to_string(i);
        list.AddLine(String(line.c_str()));
        lines.emplace_back(line.begin(), line.end());
    }
    list.m_fTextScale = 0.2f;
    list.m_fLineSpacing = -0.01f;
    CTextPrinter printer(7, menu.m_nFontSAF88);
    printer.m_dwColor = 0xFFC0C0C0u;
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        world.BeginFrame();
        auto start = std::chrono::steady_clock::now();
        list.DrawText(1.0f);
        ours.push_back(MicrosecondsSince(start));
        world.EndFrame();

        state.PauseTiming();
        world.BeginFrame();
        start = std::chrono::steady_clock::now();
        printer.m_nX = 400;
        printer.m_nY = 0;
        printer.Begin();
        for (const std::u16string& line : lines)
            printer.PrintLine(line.c_str());
        printer.End();
        yardstick.push_back(MicrosecondsSince(start));
        world.EndFrame();
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "us", kTextRatioGoal, 0.0);
}
BENCHMARK(BM_MenuDrawText)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HUDUpdateAndDraw(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    CGameManager& manager = world.Manager();
    // As in the game, clips decode on the worker pool.
    GetThreadWorkManager().Initialize(kDecodeWorkers);
    gVideoAsyncDecode = 1;
    CHUDScene h;
    for (int k = 0; k < 3; ++k)
    {
        h.level.m_nTrophyType[k] = k == 0 ? 1 : 16;
        h.level.m_nTrophyValue[k] = 2 + k / 2;
    }
    h.MakeHUD(GAME_MODE_FREESTYLE);
    CGameHUD* hud = h.hud.get();
    // The trophies hold a second, then leave: they are awarded again whenever one has gone.
    std::vector<CGUILayer*> layers;
    const auto award = [&]
    {
        if (hud->m_TrophyLayers.GetSize() == 3)
            return;
        for (int k = 0; k < 3; ++k)
            hud->ShowTrophyAward(k);
        layers.clear();
        for (CGUILayer* pLayer : {hud->m_pComboPanelLayer, hud->m_pComboCounterLayer, hud->m_pComboIconLayer})
            if (pLayer)
                layers.push_back(pLayer);
        for (CGUILayer* pLayer : hud->m_TrophyLayers)
            layers.push_back(pLayer);
    };
    // The text fades in over the first second.
    for (int i = 0; i < 60; ++i)
    {
        Advance(manager);
        hud->Update();
    }
    award();
    // One update and draw inside a begun frame, in CPU time of this thread. The next update comes a
    // frame later, when the workers have decoded the clips' next frames.
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    const auto frame = [&](const auto& work)
    {
        D3D9TestClearDrawLog(world.D3D());
        pDevice->BeginScene();
        const double start = ThreadCpuMicroseconds();
        Advance(manager);
        work();
        const double spent = ThreadCpuMicroseconds() - start;
        pDevice->EndScene();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return spent;
    };
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        ours.push_back(frame(
            [&]
            {
                hud->Update();
                hud->Render();
            }));
        state.PauseTiming();
        yardstick.push_back(frame(
            [&]
            {
                for (CGUILayer* pLayer : layers)
                    pLayer->Update();
                for (CGUILayer* pLayer : layers)
                    pLayer->Render(1.0f);
            }));
        award();
        state.ResumeTiming();
    }
    state.counters["layers"] = static_cast<double>(layers.size());
    h.ClearHUD();
    gVideoAsyncDecode = 0;
    GetThreadWorkManager().Shutdown();
    ReportRatio(state, ours, yardstick, "us", kHUDRatioGoal, kHUDGoalUs);
}
BENCHMARK(BM_HUDUpdateAndDraw)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The visible layers of the tree that show a clip, parents first.
void CollectClipLayers(CGUILayer* pLayer, std::vector<CGUILayer*>& out)
{
    if (!pLayer || !pLayer->m_bVisible)
        return;
    if (pLayer->m_pVideo && pLayer->GetRenderObject())
        out.push_back(pLayer);
    for (int i = 0; i < pLayer->GetChildCount(); ++i)
        CollectClipLayers(pLayer->GetChild(i), out);
}

void BM_EventViewFrame(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    CGameManager& manager = world.Manager();
    GameMenu& menu = world.Menu();
    menu.LoadAssets();
    manager.LoadCatalogue();
    CUserInformation profile;
    IUserInformation* pSavedProfile = manager.m_pUserInformation;
    manager.m_pUserInformation = &profile;
    manager.UpdateProgress();
    // The sample's second stage holds five events; all open, so every card shows its title.
    constexpr int kStage = 1;
    if (manager.m_Themes.GetSize() < 1 || manager.m_Themes[0]->m_Stages.GetSize() <= kStage)
    {
        state.SkipWithError("the sample content has no second stage in its first world");
        manager.m_pUserInformation = pSavedProfile;
        return;
    }
    CGameStage* pStage = manager.m_Themes[0]->m_Stages[kStage];
    pStage->m_bLocked = 0;
    for (CGameLevelData* pEvent : pStage->m_Events)
        pEvent->m_bLocked = 0;
    manager.SelectStage(kStage);
    menu.StageSelectionOf(0) = kStage;
    // As after an event's end, the menu builds its cards before it walks the progress again.
    manager.m_bStageCompleted = 1;
    menu.SetState(GMS_EVENTS, 1);
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    CGraphicsContext* pContext = world.Device().GetContext();
    const auto step = [&]
    {
        Advance(manager);
        menu.Update();
    };
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->Present();
        pContext->WaitForGPU();
    };
    // The travel, the cards coming in one after another and the selected card's look: ten seconds.
    for (int i = 0; i < 600; ++i)
    {
        step();
        world.BeginFrame();
        menu.Render();
        finish();
    }
    auto* pStages = dynamic_cast<CStagesMenu*>(menu.m_pMenu);
    if (!pStages || !pStages->IsEventMode())
    {
        state.SkipWithError("the event view did not open");
        manager.m_pUserInformation = pSavedProfile;
        return;
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    std::vector<CGUILayer*> clips;
    for (auto _ : state)
    {
        state.PauseTiming();
        step();
        clips.clear();
        CollectClipLayers(menu.m_pFrontRoot, clips);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        world.BeginFrame();
        menu.Render();
        finish();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        for (CGUILayer* pLayer : clips)
        {
            float afMin[2] = {};
            float afMax[2] = {};
            pLayer->GetScreenRect(afMin, afMax);
            const RECT rect{static_cast<LONG>(afMin[0]), static_cast<LONG>(afMin[1]),
                            static_cast<LONG>(afMax[0]), static_cast<LONG>(afMax[1])};
            pLayer->m_pVideo->Render(&rect, 1.0f);
        }
        finish();
        yardstick.push_back(MillisecondsSince(start));
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(pStages->GetEventCards().GetSize());
    state.counters["clips"] = static_cast<double>(clips.size());
    menu.Reset();
    manager.m_pUserInformation = pSavedProfile;
    ReportRatio(state, ours, yardstick, "ms", kEventViewRatioGoal, 0.0);
}
BENCHMARK(BM_EventViewFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
