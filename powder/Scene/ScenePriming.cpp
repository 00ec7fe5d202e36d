// The driver makes a shader variant the first time a program draws with a state of its own (targets,
// blending, textures, vertex layout): a level's first frame made some seventy, a hitch of hundreds of
// milliseconds in play, and each particle kind's first appearance a few more. The level's passes are
// drawn once while it loads instead, each particle kind from a record that covers no pixel.
#include "powder/Scene/ScenePriming.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "platform/d3d9/D3D9.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleSystemRenderer.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"

#include <set>
#include <string>

void PrimeShaderVariants(CGameScene& scene)
{
    CGameManager* pManager = gGlobalGameManager;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    CBaseRenderTarget* pMain = pManager ? pManager->GetRenderTarget(GAME_RT_MAIN_SCENE) : nullptr;
    // Only a device that compiles shaders has anything to make; the passes draw the global scene.
    if (GetD3D9Backend() != D3D9Backend::OpenGL || !device || !pMain || gGlobalPointerToScene != &scene)
        return;
    // The variants live as long as the effects' programs, which outlive a level: a map is primed at its
    // first load only, not at every restart of it (priming draws a whole frame).
    static std::set<std::string> primedMaps;
    if (!primedMaps.insert(pManager->m_strMapPath.c_str() ? pManager->m_strMapPath.c_str() : "").second)
        return;
    CParticleSystemRenderer* pParticles = scene.m_pParticles ? scene.m_pParticles->GetRenderer() : nullptr;
    if (pParticles)
        pParticles->BeginPriming();
    const bool bInScene = device->BeginScene() != 0;
    pManager->ResetViewport(0);
    pManager->ApplyLetterbox16x10();
    pMain->Begin(1);
    scene.RenderShadowPass();
    scene.RenderPaintPass();
    scene.RenderGlowPass();
    scene.RenderHeightPass();
    scene.RenderMainLayerPass();
    scene.SetLiquidFrameParameters();
    scene.RenderLiquid();
    // The combo bar's text, which the scene draws over its layers every frame.
    if (scene.m_pScoreBoard)
        scene.m_pScoreBoard->RenderComboBar(1.0f);
    if (scene.m_pParticles)
        scene.m_pParticles->RenderPass(PARTICLE_PASS_POST_SCENE_LATE);
    // The main scene target is left as a frame would find it: whatever does not draw into it (a frame
    // straight into the back buffer) reads it empty, not this frame.
    pManager->ResetViewport(0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    pMain->End();
    if (bInScene)
        device->EndScene();
    if (pParticles)
        pParticles->EndPriming();
    // Play's first frame starts the targets afresh (no paint, glow trail or height left from this one).
    scene.m_bClearTargets = 1;
}
