// The menus' costs, each against its yardstick in the same run, interleaved iteration by iteration.
// Run from the build folder under xvfb-run -a (the first two need a display). The content is the
// build's Data/.
//
// - BM_MainMenuFrame: the main menu resting (the front root's clip, the six button clips and the red
//   strip under the monitor matte) drawn at 1280 x 720 on OpenGL (llvmpipe), presented and waited for,
//   against the same seven clips drawn as plain clip quads over the same rectangles. Goal: median
//   within 1.2x.
// - BM_ApplyToFirstFrame: the video settings' Apply of the other 16:9 size (the switch, the read-back,
//   the question) up to its first frame presented at the new size, against the graphics context's own
//   display-mode change and a present alone. The settings are written in the step after that frame
//   (checked, untimed). Both start with the device idle, so neither pays for the frames drawn while
//   setting up. Goal: median within 1.5x.
// - BM_SettingsSaveAndLoad: "Settings.XML" written and read back through the settings, against the
//   bare XML parse and the file replacement of the same bytes. Goal: median within 1.5x.
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/XML/XMLParser.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DisplayState.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUIFirstMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/VideoSettingsMenu.h"
#include "powder/bench/BenchReport.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr double kMainMenuRatioGoal = 1.2;
constexpr double kApplyRatioGoal = 1.5;
constexpr double kSettingsRatioGoal = 1.5;

// The front end on OpenGL at 1280 x 720 with the shared menu assets, or the reason it could not start.
struct TMenuBenchWorld
{
    TMenuBenchWorld()
    {
        TGUIWorldOptions options;
        options.eBackend = D3D9Backend::OpenGL;
        error = world.Start(options);
        if (!error.empty())
        {
            error = "no front end (run from the build folder, under xvfb-run -a): " + error;
            return;
        }
        world.Menu().LoadAssets();
        world.Menu().m_bShowMenus = 1;
    }
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }
    // A game update with the menu manager's step and a frame it draws, the keys held.
    void Frame(const std::vector<int>& keys = {})
    {
        CGameManager& manager = world.Manager();
        ++manager.m_nFrameCount;
        manager.m_fTotalTime += kGameFrameStep;
        manager.m_fFrameStep = kGameFrameStep;
        for (int key : held)
            manager.SetKey(key, 0);
        for (int key : keys)
            manager.SetKey(key, 1);
        held = keys;
        world.Menu().Update();
        manager.EndInputFrame();
        world.BeginFrame();
        world.Menu().Render();
        world.EndFrame();
    }
    void Press(int nKey)
    {
        Frame({nKey});
        Frame();
    }
    // Frames until the state is shown and its travel and fade are over.
    bool Settle(int nState)
    {
        const GameMenu& menu = world.Menu();
        for (int i = 0; i < 1200; ++i)
        {
            const bool moving = menu.m_pFrontRoot && menu.m_pFrontRoot->m_bPlaying;
            if (menu.m_eState == nState && !menu.m_bTransition && !moving)
                return true;
            Frame();
        }
        return false;
    }
    void PresentAndWait() const
    {
        CGraphicsContext* pContext = world.Device().GetContext();
        pContext->Present();
        pContext->WaitForGPU();
    }

    CRecordingSoundPlayer sounds;
    testkit::ScopedEnvironment modes{"RE_DISPLAY_MODES", "1280x720,1024x576"};
    CGUIWorld world;
    std::string error;
    std::vector<int> held;
};

// The rectangle a layer's quad covers on the screen, in back-buffer pixels.
RECT QuadRect(const CGUILayer& layer)
{
    const CTextObject* pQuad = layer.GetRenderObject();
    const TRenderVertex* pVertices = pQuad ? pQuad->GetVertices() : nullptr;
    RECT rect{0, 0, 0, 0};
    if (!pVertices || pQuad->GetVertexCount() == 0)
        return rect;
    float minX = pVertices[0].x, maxX = minX, minY = pVertices[0].y, maxY = minY;
    for (unsigned i = 1; i < pQuad->GetVertexCount(); ++i)
    {
        minX = std::min(minX, pVertices[i].x);
        maxX = std::max(maxX, pVertices[i].x);
        minY = std::min(minY, pVertices[i].y);
        maxY = std::max(maxY, pVertices[i].y);
    }
    const D3DVIEWPORT9 frame = GetGUIBackBufferLetterbox();
    const auto toX = [&](float x) { return static_cast<LONG>(frame.X + (x + 1.0f) / 2.0f * frame.Width); };
    const auto toY = [&](float y) { return static_cast<LONG>(frame.Y + (1.0f - y) / 2.0f * frame.Height); };
    return RECT{toX(minX), toY(maxY), toX(maxX), toY(minY)};
}

void BM_MainMenuFrame(benchmark::State& state)
{
    TMenuBenchWorld bench;
    if (!bench.Started(state))
        return;
    GameMenu& menu = bench.world.Menu();
    menu.SetState(GMS_MAIN, 0);
    if (!bench.Settle(GMS_MAIN))
    {
        state.SkipWithError("the main menu did not open");
        return;
    }
    // Every button has appeared and rests.
    for (int i = 0; i < 180; ++i)
        bench.Frame();
    const auto* pMain = dynamic_cast<const CGUIFirstMenu*>(menu.m_pMenu);
    std::vector<std::pair<CVideoWrapper*, RECT>> clips;
    clips.emplace_back(menu.m_pFrontRoot->m_pVideo, QuadRect(*menu.m_pFrontRoot));
    for (int i = 0; pMain && i < CGUIFirstMenu::kButtonCount; ++i)
        if (const CGUILayer* pButton = pMain->GetButton(i); pButton && pButton->m_pVideo)
            clips.emplace_back(pButton->m_pVideo, QuadRect(*pButton));
    if (clips.size() != 1 + CGUIFirstMenu::kButtonCount || !clips[0].first)
    {
        state.SkipWithError("the main menu's clips are missing");
        return;
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        bench.world.BeginFrame();
        menu.Render();
        bench.world.EndFrame();
        bench.PresentAndWait();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        bench.world.BeginFrame();
        for (auto& [pVideo, rect] : clips)
            pVideo->Render(&rect, 1.0f);
        bench.world.EndFrame();
        bench.PresentAndWait();
        yardstick.push_back(MillisecondsSince(start));
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "ms", kMainMenuRatioGoal);
}
BENCHMARK(BM_MainMenuFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyToFirstFrame(benchmark::State& state)
{
    testkit::TempDir folder;
    TMenuBenchWorld bench;
    if (!bench.Started(state))
        return;
    if (DisplayModeCount() < 2 || CurrentDisplay().nWidth != 1280)
    {
        state.SkipWithError("the display does not offer 1280 x 720 and 1024 x 576");
        return;
    }
    gGameSettings = CGameSettings{};
    const std::filesystem::path settingsPath = folder.Path() / "Settings.XML";
    gGameSettings.SettingsPath = settingsPath.string().c_str();
    GameMenu& menu = bench.world.Menu();
    CGraphicsContext* pContext = bench.world.Device().GetContext();
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        state.PauseTiming();
        menu.SetState(GMS_VIDEO_SETTINGS, 1);
        auto* pVideo =
            bench.Settle(GMS_VIDEO_SETTINGS) ? dynamic_cast<CVideoSettingsMenu*>(menu.m_pMenu) : nullptr;
        if (!pVideo)
        {
            state.SkipWithError("the video settings did not open");
            return;
        }
        // The other size of the 16:9 group is chosen; Apply is the next press.
        menu.m_bCursorShown = 0;
        pVideo->m_bInLineList = 1;
        pVideo->m_nSelection = CVideoSettingsMenu::ROW_RESOLUTION;
        bench.Press(VK_RIGHT);
        if (!pVideo->HasChanges())
            bench.Press(VK_LEFT);
        pVideo->m_bInLineList = 0;
        pVideo->m_nSelection = pVideo->ApplyItem();
        // The set-up frames are never presented: their drawing must not land in the timed step.
        pContext->WaitForGPU();
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        bench.Frame({VK_RETURN});
        bench.PresentAndWait();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        const bool switched = CurrentDisplay().nWidth == 1024;
        std::filesystem::remove(settingsPath);
        // No: the Apply's save lands first, then the previous display comes back.
        bench.Press(VK_ESCAPE);
        bench.Frame();
        if (!switched || CurrentDisplay().nWidth != 1280 || !std::filesystem::exists(settingsPath))
        {
            state.SkipWithError("Apply did not switch to 1024 x 576, save and switch back");
            return;
        }
        pContext->WaitForGPU();
        start = std::chrono::steady_clock::now();
        pContext->SetDisplayMode(1024, 576, 60, 0);
        bench.PresentAndWait();
        yardstick.push_back(MillisecondsSince(start));
        pContext->SetDisplayMode(1280, 720, 60, 0);
        bench.PresentAndWait();
        state.ResumeTiming();
    }
    gGameSettings = CGameSettings{};
    ReportRatio(state, ours, yardstick, "ms", kApplyRatioGoal);
}
BENCHMARK(BM_ApplyToFirstFrame)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads a document and keeps nothing: the parse alone.
class CIgnoringReader final : public ISAXCallback
{
};

void BM_SettingsSaveAndLoad(benchmark::State& state)
{
    testkit::TempDir folder;
    CGameSettings settings;
    settings.SettingsPath = (folder.Path() / "Settings.XML").string().c_str();
    settings.MusicVolume = 4;
    settings.LastLBID = 12;
    if (!settings.Save())
    {
        state.SkipWithError("the settings could not be saved");
        return;
    }
    std::ifstream file((folder.Path() / "Settings.XML").string(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string plainPath = (folder.Path() / "Plain.XML").string();
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        const bool saved = settings.Save();
        const bool read = settings.Reload();
        ours.push_back(MillisecondsSince(start) * 1000.0);

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        const bool replaced = ReplaceFileContents(plainPath.c_str(), bytes.data(), bytes.size());
        CIgnoringReader reader;
        CXMLParser parser;
        parser.SetCallback(&reader);
        const bool parsed = SUCCEEDED(parser.ParseBuffer(bytes.data(), bytes.size()));
        yardstick.push_back(MillisecondsSince(start) * 1000.0);
        if (!saved || !read || !replaced || !parsed)
        {
            state.SkipWithError("a save, a read or the plain pass failed");
            return;
        }
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "us", kSettingsRatioGoal);
}
BENCHMARK(BM_SettingsSaveAndLoad)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
