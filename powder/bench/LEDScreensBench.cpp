// The LED back screens of the sample event 1,2,1 (its generated screens) on OpenGL (llvmpipe) at the
// display's mode nearest 1280 x 720 (under xvfb-run -a the display decides): per frame their Update,
// RenderGlow and Render, the present and the wait for the device. The yardstick, interleaved frame by
// frame: plain OpenGL with trivial shaders making the same draws into the same targets (the screens'
// covered rectangles into the half-size target, the stretch to the glow target and from it to the
// eighth-size one, the wide blur's two passes there, the screens over the frame and the glow over it),
// presented and waited for the same way. Each screen's tones (one texel a LED) and the LED picture's light
// with its neighbours' (made once) are ours alone: the tones are drawn only in frames whose content window
// reaches other texels, and the yardstick's screens read a sprite in their place. Goal: the median frame
// within 1.3 x the yardstick's (no absolute goal on llvmpipe). Run from the build folder.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/bench/PlainGLFills.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

constexpr double kGoalRatio = 1.3;

using fillbench::FillBlend;
using fillbench::FillPlan;
using fillbench::FillRect;
using fillbench::FillStep;
using fillbench::FillTarget;

// The rectangle of the back buffer the screen's mesh covers through the device's camera.
FillRect CoveredRect(const CLEDScreen& screen, const CGraphicsDevice& device, float fWidth, float fHeight)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX viewProj;
    D3DXMATRIX transform;
    device.GetViewMatrix(&view);
    device.GetProjectionMatrix(&projection);
    D3DXMatrixMultiply(&viewProj, &view, &projection);
    D3DXMatrixMultiply(&transform, &screen.m_pMesh->m_matWorld, &viewProj);
    FillRect rect{fWidth, fHeight, 0.0f, 0.0f};
    for (unsigned v = 0; v < screen.m_pMesh->GetVertexCount(); ++v)
    {
        const TRenderVertex& vertex = screen.m_pMesh->GetVertices()[v];
        const D3DXVECTOR3 position(vertex.x, vertex.y, vertex.z);
        D3DXVECTOR4 p;
        D3DXVec3Transform(&p, &position, &transform);
        const float w = std::max(std::fabs(p.w), 1e-6f);
        const float x = (1.0f + p.x / w) * 0.5f * fWidth;
        const float y = (1.0f - p.y / w) * 0.5f * fHeight;
        rect.left = std::clamp(std::min(rect.left, x), 0.0f, fWidth);
        rect.right = std::clamp(std::max(rect.right, x), 0.0f, fWidth);
        rect.top = std::clamp(std::min(rect.top, y), 0.0f, fHeight);
        rect.bottom = std::clamp(std::max(rect.bottom, y), 0.0f, fHeight);
    }
    return rect;
}

FillStep Rects(int nTarget, int nSource, std::vector<FillRect> rects, bool bBlend, bool bDepth)
{
    FillStep step;
    step.kind = FillStep::Kind::Rects;
    step.target = nTarget;
    step.sourceTarget = nSource;
    step.rects = std::move(rects);
    step.depthTest = bDepth;
    step.depthWrite = bDepth;
    if (bBlend)
    {
        step.blend.enabled = true;
        step.blend.source = D3DBLEND_SRCALPHA;
        step.blend.destination = D3DBLEND_INVSRCALPHA;
    }
    return step;
}

FillStep Clear(int nTarget)
{
    FillStep step;
    step.kind = FillStep::Kind::Clear;
    step.target = nTarget;
    return step;
}

FillRect Whole(const FillTarget& target)
{
    return FillRect{0.0f, 0.0f, static_cast<float>(target.width), static_cast<float>(target.height)};
}

// The same frame as the yardstick draws it: the frame (0), the screens' target (1), the glow (2), the
// wide glow's scratch (3) and target (4), the sizes our targets have.
FillPlan LEDFramePlan(const CBackScreens& screens, const CGraphicsDevice& device)
{
    const D3DSURFACE_DESC& back = device.GetBackBufferDesc();
    FillPlan plan;
    plan.targets = {FillTarget{back.Width, back.Height, D3DFMT_A8R8G8B8, true},
                    FillTarget{screens.m_pScreenTarget->GetWidth(), screens.m_pScreenTarget->GetHeight(),
                               D3DFMT_A8R8G8B8, true},
                    FillTarget{screens.m_pGlowTarget->GetWidth(), screens.m_pGlowTarget->GetHeight(),
                               D3DFMT_A8R8G8B8, false},
                    FillTarget{screens.m_pWideGlowScratch->GetWidth(),
                               screens.m_pWideGlowScratch->GetHeight(), D3DFMT_A8R8G8B8, false},
                    FillTarget{screens.m_pWideGlowTarget->GetWidth(), screens.m_pWideGlowTarget->GetHeight(),
                               D3DFMT_A8R8G8B8, false}};
    std::vector<FillRect> onFrame;
    std::vector<FillRect> onTarget;
    const float fHalf = static_cast<float>(plan.targets[1].width) / static_cast<float>(back.Width);
    for (const CLEDScreen* pScreen : screens.Screens())
    {
        const FillRect r =
            CoveredRect(*pScreen, device, static_cast<float>(back.Width), static_cast<float>(back.Height));
        onFrame.push_back(r);
        onTarget.push_back(FillRect{r.left * fHalf, r.top * fHalf, r.right * fHalf, r.bottom * fHalf});
    }
    plan.steps.push_back(Clear(1));
    plan.steps.push_back(Rects(1, -1, onTarget, false, true));
    plan.steps.push_back(Rects(2, 1, {Whole(plan.targets[2])}, false, false));
    plan.steps.push_back(Rects(4, 2, {Whole(plan.targets[4])}, false, false));
    plan.steps.push_back(Rects(3, 4, {Whole(plan.targets[3])}, false, false));
    plan.steps.push_back(Rects(4, 3, {Whole(plan.targets[4])}, false, false));
    plan.steps.push_back(Clear(0));
    plan.steps.push_back(Rects(0, -1, onFrame, true, true));
    plan.steps.push_back(Rects(0, 4, {Whole(plan.targets[0])}, true, false));
    plan.presentTarget = 0;
    return plan;
}

void BM_LEDScreensFrame(benchmark::State& state)
{
    GetThreadWorkManager().Initialize(2);
    TLevelShotOptions options;
    options.anEvent[1] = 2;
    options.nDrobbles = 0;
    options.bLed = true;
    std::vector<double> frames;
    std::vector<double> plainFrames;
    int nScreens = 0;
    {
        CLevelShotSession session(options);
        CGameScene* pScene = session.Scene();
        CBackScreens* pScreens = pScene ? pScene->m_pBackScreens : nullptr;
        if (!pScreens || pScreens->Screens().GetSize() == 0 || !pScreens->m_pScreenTarget)
        {
            state.SkipWithError("no OpenGL device or no LED screens in event 1,2,1 (run from the build "
                                "folder under xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        nScreens = static_cast<int>(pScreens->Screens().GetSize());
        // One whole frame of the scene sets the camera the screens are seen through.
        session.RunUpdates(1);
        session.DrawFrame();
        const D3DSURFACE_DESC& back = session.Device().GetBackBufferDesc();
        std::unique_ptr<fillbench::PlainGLFills> plain =
            fillbench::PlainGLFills::Create(back.Width, back.Height, fillbench::FillWindow::OfCurrentContext);
        if (!plain)
        {
            state.SkipWithError("plain OpenGL could not start");
            GetThreadWorkManager().Shutdown();
            return;
        }
        CWGraphicsDevice* pWrapper = session.Device().GetDeviceWrapper();
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            pWrapper->BeginScene();
            pScreens->Update();
            pScreens->RenderGlow();
            pWrapper->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            pScreens->Render();
            pWrapper->EndScene();
            session.PresentAndWait();
            frames.push_back(MillisecondsSince(start));
            state.PauseTiming();
            const FillPlan plan = LEDFramePlan(*pScreens, session.Device());
            const auto plainStart = std::chrono::steady_clock::now();
            plain->DrawFrame(plan);
            plainFrames.push_back(MillisecondsSince(plainStart));
            state.ResumeTiming();
        }
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double plainP50 = Percentile(plainFrames, 0.5);
    const double ratio = plainP50 > 0.0 ? p50 / plainP50 : 0.0;
    state.counters["p50_ms"] = p50;
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["p50_over_plain_gl"] = ratio;
    std::printf(
        "%d LED screens, frame %.3f ms, plain OpenGL %.3f ms (medians): %.2fx, goal at most %.1fx: %s\n",
        nScreens, p50, plainP50, ratio, kGoalRatio, ratio > 0.0 && ratio <= kGoalRatio ? "met" : "missed");
}
BENCHMARK(BM_LEDScreensFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
