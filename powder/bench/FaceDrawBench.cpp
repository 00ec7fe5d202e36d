// The faces drawn on OpenGL (llvmpipe) at the display's mode nearest 1280 x 720 (under xvfb-run -a the
// display decides): 30 faces on the sample event's Drobbles, each face with two props, so 120 clip-on
// quads a frame (eyes, mouth, two props), with the faces' own states (destination-alpha blend, the
// target's alpha kept, depth test on without writes), then the present and the wait for the device. The
// yardstick, interleaved frame by frame: plain OpenGL with trivial shaders filling the same 120
// rectangles (each quad's projected size about its projected centre) with the same blend and depth
// states into a target of the same size, presented and waited for the same way, into the game's own
// window (the display server copies every frame a shown window presents). Goal: the median frame
// within 1.3 x the yardstick's. The faces are drawn as the scene draws them, all in one call (the
// draws it made are reported). Run from the build folder.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/bench/PlainGLFills.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotFaces.h"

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
constexpr int kFaces = 30;
constexpr int kQuadsPerFace = 4;
constexpr int kSettleUpdates = 240;

using fillbench::FillPlan;
using fillbench::FillRect;
using fillbench::FillStep;
using fillbench::FillTarget;

// Thirty faces with two props each. The sample level's round brings two Drobbles big enough for a
// face; the others are loaded onto them beside the fitted ones, as a saved round places faces, so
// that every face is pinned to a body and drawn as in play.
std::vector<CJellyFace*> ThirtyFacesWithTwoProps(CGameScene& scene)
{
    std::vector<CJellyFace*> faces;
    std::vector<CJellyFace*> fitted;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_pFace && pGroup->m_pFace->m_bShown)
            fitted.push_back(pGroup->m_pFace);
    }
    CGameManager* pManager = gGlobalGameManager;
    for (std::size_t i = 0; pManager && !fitted.empty() && faces.size() < static_cast<std::size_t>(kFaces);
         ++i)
    {
        CJellyFace* pFitted = fitted[i % fitted.size()];
        if (i < fitted.size())
        {
            faces.push_back(pFitted);
            continue;
        }
        CJellyFace* pFace = pManager->AllocateFace();
        if (!pFace)
            break;
        CPowderGroup* pGroup = pFitted->GetGroup();
        const COrientedBoundingBox2D& box = pFitted->GetFaceBox();
        // A few units apart: every face stays over the body.
        const float fShift = static_cast<float>(i % 7) - 3.0f;
        const D3DXVECTOR2 vAt = box.m_vCenter + box.m_vAxisX * fShift;
        const D3DXVECTOR2 vDirection = box.m_vAxisX * box.m_fWidth;
        if (pFace->Load(pGroup, vAt.x, vAt.y, vDirection.x, vDirection.y))
            faces.push_back(pFace);
        // The body keeps its own face.
        pGroup->m_pFace = pFitted;
    }
    for (CJellyFace* pFace : faces)
    {
        const COrientedBoundingBox2D& box = pFace->GetFaceBox();
        const D3DXVECTOR2 vAxis = box.m_vAxisX * (box.m_fWidth * 0.5f);
        while (pFace->m_Props.GetSize() < 2)
        {
            const float fSide = pFace->m_Props.GetSize() == 0 ? 0.25f : -0.25f;
            const D3DXVECTOR2 vAt = box.m_vCenter + box.m_vAxisY * (box.m_fHeight * fSide);
            const int nBefore = pFace->m_Props.GetSize();
            pFace->AddProp(0, vAt.x, vAt.y, vAxis.x, vAxis.y);
            if (pFace->m_Props.GetSize() == nBefore)
                break;
        }
    }
    return faces;
}

// The rectangle of the clip-on's quad on the back buffer: its projected side lengths about its
// projected centre (the same area as the turned quad).
FillRect ProjectedRect(const CJellyClipOn& clipOn, const D3DXMATRIX& viewProj, float fWidth, float fHeight)
{
    const auto project = [&](const D3DXVECTOR2& p)
    {
        const D3DXVECTOR3 at(p.x, p.y, 0.0f);
        D3DXVECTOR4 q;
        D3DXVec3Transform(&q, &at, &viewProj);
        const float w = std::max(std::fabs(q.w), 1e-6f);
        return D3DXVECTOR2((1.0f + q.x / w) * 0.5f * fWidth, (1.0f - q.y / w) * 0.5f * fHeight);
    };
    const D3DXVECTOR2 c = project(clipOn.m_vCenter);
    const D3DXVECTOR2 x = project(clipOn.m_vCenter + clipOn.m_vAxisX * clipOn.m_fWidth) - c;
    const D3DXVECTOR2 y = project(clipOn.m_vCenter + clipOn.m_vAxisY * clipOn.m_fHeight) - c;
    const float fHalfW = 0.5f * std::hypot(x.x, x.y);
    const float fHalfH = 0.5f * std::hypot(y.x, y.y);
    return FillRect{c.x - fHalfW, c.y - fHalfH, c.x + fHalfW, c.y + fHalfH};
}

FillStep FaceQuads(std::vector<FillRect> rects, bool bKeepAlpha)
{
    FillStep step;
    step.kind = FillStep::Kind::Rects;
    step.target = 0;
    step.rects = std::move(rects);
    step.depthTest = true;
    step.depthWrite = false;
    step.blend.enabled = true;
    step.blend.source = D3DBLEND_DESTALPHA;
    step.blend.destination = D3DBLEND_INVSRCALPHA;
    step.blend.separateAlpha = bKeepAlpha;
    step.blend.alphaSource = D3DBLEND_ZERO;
    step.blend.alphaDestination = D3DBLEND_ONE;
    return step;
}

// The same frame as the yardstick draws it: a clear, the eyes and mouths keeping the target's alpha,
// then the props.
FillPlan FacePlan(const std::vector<CJellyFace*>& faces, const CGraphicsDevice& device)
{
    const D3DSURFACE_DESC& back = device.GetBackBufferDesc();
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX viewProj;
    device.GetViewMatrix(&view);
    device.GetProjectionMatrix(&projection);
    D3DXMatrixMultiply(&viewProj, &view, &projection);
    const float w = static_cast<float>(back.Width);
    const float h = static_cast<float>(back.Height);
    std::vector<FillRect> features;
    std::vector<FillRect> props;
    for (const CJellyFace* pFace : faces)
    {
        features.push_back(ProjectedRect(*pFace->m_pEyes, viewProj, w, h));
        features.push_back(ProjectedRect(*pFace->GetMouth(), viewProj, w, h));
        for (const TFacePropPlacement& prop : pFace->m_Props)
            props.push_back(ProjectedRect(*prop.pClipOn, viewProj, w, h));
    }
    FillPlan plan;
    plan.targets = {FillTarget{back.Width, back.Height, D3DFMT_A8R8G8B8, true}};
    FillStep clear;
    clear.kind = FillStep::Kind::Clear;
    plan.steps.push_back(clear);
    plan.steps.push_back(FaceQuads(std::move(features), true));
    plan.steps.push_back(FaceQuads(std::move(props), false));
    plan.presentTarget = 0;
    return plan;
}

void BM_ThirtyFacesDrawn(benchmark::State& state)
{
    GetThreadWorkManager().Initialize(2);
    TLevelShotOptions options;
    options.nDrobbles = 0;
    std::vector<double> frames;
    std::vector<double> plainFrames;
    std::size_t nQuads = 0;
    int nDraws = 0;
    {
        CLevelShotSession session(options);
        CGameScene* pScene = session.Scene();
        if (!pScene)
        {
            state.SkipWithError("no OpenGL device or no sample event (run from the build folder under "
                                "xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        // The round's Drobbles come in, get their faces and land; one whole frame sets the camera the
        // faces are seen through.
        for (int i = 0; i < kSettleUpdates; ++i)
        {
            session.RunUpdates(1);
            PutFacesOn(*pScene);
        }
        session.DrawFrame();
        const std::vector<CJellyFace*> faces = ThirtyFacesWithTwoProps(*pScene);
        nQuads = faces.size() * kQuadsPerFace;
        const D3DSURFACE_DESC& back = session.Device().GetBackBufferDesc();
        std::unique_ptr<fillbench::PlainGLFills> plain =
            fillbench::PlainGLFills::Create(back.Width, back.Height, fillbench::FillWindow::OfCurrentContext);
        if (faces.size() != static_cast<std::size_t>(kFaces) || !plain)
        {
            state.SkipWithError(plain ? "fewer than 30 faces with two props (the round's Drobbles wear none)"
                                      : "plain OpenGL could not start");
            GetThreadWorkManager().Shutdown();
            return;
        }
        const FillPlan plan = FacePlan(faces, session.Device());
        CWGraphicsDevice* pWrapper = session.Device().GetDeviceWrapper();
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            pWrapper->BeginScene();
            pWrapper->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u,
                            1.0f, 0);
            nDraws = CJellyFace::RenderAll(faces.data(), static_cast<int>(faces.size()));
            pWrapper->EndScene();
            session.PresentAndWait();
            frames.push_back(MillisecondsSince(start));
            state.PauseTiming();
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
    state.counters["quads"] = static_cast<double>(nQuads);
    state.counters["draws"] = nDraws;
    state.counters["p50_ms"] = p50;
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["p50_over_plain_gl"] = ratio;
    std::printf("30 faces (%zu quads, %d draws) %.3f ms, plain OpenGL %.3f ms (medians): %.2fx, goal at most "
                "%.1fx: %s\n",
                nQuads, nDraws, p50, plainP50, ratio, kGoalRatio,
                ratio > 0.0 && ratio <= kGoalRatio ? "met" : "missed");
}
BENCHMARK(BM_ThirtyFacesDrawn)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
