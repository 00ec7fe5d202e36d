// The off-screen images the level's effects read, drawn before the scene composes its frame: the
// bodies' shadow and paint masks, the glow image with its trail, the height map of the liquid, and the
// level's layers with the second colour target the liquid refracts.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleSystemRenderer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/ShownTutorials.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/SceneLineBatch.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/GlowLayer.h"
#include "powder/Scene/MainLayerCutOut.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr float kGlowLayerLevel = 0.2f;
constexpr float kGlowAlphaShare = 0.0035f;

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

void SetState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (CWGraphicsDevice* device = Device())
        device->SetRenderState(state, value);
}

void DepthOff()
{
    SetState(D3DRS_ZENABLE, FALSE);
    SetState(D3DRS_ZWRITEENABLE, FALSE);
}

// Colour to transparent black, depth to 1, stencil to 0; only what the target has is cleared.
void ClearTarget(DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    if (gCurrentRenderTargetDepth == 0)
        flags &= D3DCLEAR_TARGET;
    device->Clear(0, nullptr, flags, 0, 1.0f, 0);
}

// The colour of the rectangles of the current target to transparent black.
void ClearRects(const std::vector<D3DRECT>& rects)
{
    CWGraphicsDevice* device = Device();
    if (!device || rects.empty())
        return;
    device->Clear(static_cast<DWORD>(rects.size()), rects.data(), D3DCLEAR_TARGET, 0, 1.0f, 0);
}

// The viewport the passes draw through now.
D3DVIEWPORT9 CurrentViewport()
{
    D3DVIEWPORT9 view{0, 0, 0, 0, 0.0f, 1.0f};
    if (CWGraphicsDevice* device = Device())
        device->GetViewport(&view);
    return view;
}

// The frame's one clear: every bound colour target, and the depth and stencil the layers test
// against whenever a depth buffer is bound (the back buffer's own counts, though no target was begun).
void ClearFrameTargets()
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    CWGraphicsSurface* pDepth = nullptr;
    DWORD flags = D3DCLEAR_TARGET;
    if (device->GetDepthStencilSurface(&pDepth) && pDepth)
    {
        flags |= D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
        pDepth->Release();
    }
    device->Clear(0, nullptr, flags, 0, 1.0f, 0);
}

void Letterbox()
{
    if (gGlobalGameManager)
        gGlobalGameManager->ApplyLetterbox16x10();
}

CBaseRenderTarget* ManagerTarget(int nSlot)
{
    return gGlobalGameManager ? gGlobalGameManager->GetRenderTarget(nSlot) : nullptr;
}

int Detail()
{
    return static_cast<int>(gGameSettings.Detail);
}

float CameraEffectLevel()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fBlurAmount : 0.0f;
}

constexpr float kGlowSigma = 3.0f;
constexpr float kGlowMultiplier = 1.0f;
// The glow blur leaves out its kernel's end texels that carry less than this share each (its outer
// texels carry about a percent each way): a fetch fewer a pass, the glow's edge a shade softer.
constexpr float kGlowFaintEnds = 0.015f;

// The glow blur's spread in texels of the game manager's half-size glow target (the size the glow's
// look was set at), widened by the camera's effect level.
float GlowSpread()
{
    return 0.75f + 0.5f * CameraEffectLevel();
}

int GlowHighQuality()
{
    return Detail() == 2 ? 1 : 0;
}

// The glow spread in texels of the quarter-size target it is blurred in (0 without the targets).
float GlowBlurScale(CBaseRenderTarget& glow, CBaseRenderTarget& small)
{
    if (glow.GetWidth() == 0)
        return 0.0f;
    return GlowSpread() * static_cast<float>(small.GetWidth()) / static_cast<float>(glow.GetWidth());
}

// The glow the final image adds, made from the glow image: downsampled to a quarter of the screen and
// blurred there, where the final image and the next frame's trail read it. Both sample it filtered,
// so it is never stretched to a larger target: a blur this wide has nothing a larger copy would add.
void BlurGlowImage(CGameManager& manager, CBaseRenderTarget& image)
{
    CBaseRenderTarget* pGlow = ManagerTarget(GAME_RT_GLOW);
    CBaseRenderTarget* pSmall = ManagerTarget(GAME_RT_GLOW_SMALL);
    CBaseRenderTarget* pWork = ManagerTarget(GAME_RT_GLOW_WORK);
    if (!pGlow || !pSmall || !pWork || pGlow->GetWidth() == 0)
        return;
    DownsampleAndBlurTarget(GetBlurEffect(), pSmall, pWork, &image, GlowBlurScale(*pGlow, *pSmall), 0,
                            kGlowSigma, kGlowMultiplier, GlowHighQuality(), kGlowFaintEnds);
    manager.SetShownGlow(GAME_RT_GLOW_SMALL);
}

// The trail: last frame's glow over the glow image, faded by the camera's effect level.
void DrawTrail(CWGraphicsTexture& lastGlow)
{
    const int nGrey = 64 - static_cast<int>(std::max(0.0f, CameraEffectLevel()) * 56.0f);
    const DWORD grey = static_cast<DWORD>(std::clamp(nGrey, 0, 255));
    DrawTexturePassThrough(&lastGlow, 1, nullptr, (grey << 24) | (grey << 16) | (grey << 8) | grey,
                           D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

// The main layer's own technique; for a flat normal map the one that takes its texel as a constant
// (one fetch a pixel fewer), and where the view reads the picture's top level the twin that reads it
// without working out a level a pixel, when the effect has them.
void SelectMainLayerTechnique(CBaseEffect& effect, const D3DXVECTOR4& vFlatNormal, bool bTopLevel)
{
    const bool bFlat = vFlatNormal.w > 0.0f;
    if (bFlat)
        effect.SetVector(effect.GetParameterByName("FlatNormal"), &vFlatNormal);
    // The cheapest first; each draws the picture technique 0 draws here.
    const char* const apszTwins[] = {bFlat && bTopLevel ? "FlatMainLayerTop" : nullptr,
                                     bFlat ? "FlatMainLayer" : nullptr, bTopLevel ? "MainLayerTop" : nullptr};
    for (const char* pszTwin : apszTwins)
    {
        if (D3DXHANDLE twin = pszTwin ? effect.GetTechniqueByName(pszTwin) : nullptr)
        {
            effect.SetTechnique(twin);
            return;
        }
    }
    effect.SetTechnique(effect.GetTechnique(0));
}

// Whether the main layer drawn into the current viewport reads its picture's top level alone.
bool ShowsTopLevel(const CGameScene& scene, const CGraphicsLayer& main)
{
    CWGraphicsDevice* device = Device();
    D3DVIEWPORT9 view{};
    return device && device->GetViewport(&view) && MainLayerShowsTopLevel(scene, main, view);
}

// The scene's cut-out mesh when it may stand for the main layer in the current viewport, else null.
CCutOutMesh* CutOutForView(const CGameScene& scene, const CGraphicsLayer& main)
{
    CWGraphicsDevice* device = Device();
    D3DVIEWPORT9 view{};
    return device && device->GetViewport(&view) ? CutOutForViewport(scene, main, view) : nullptr;
}

void SetScaleColor(CGraphicsLayer* pLayer, const D3DXVECTOR4& vScale)
{
    if (CBaseEffect* pEffect = pLayer ? pLayer->GetEffect() : nullptr)
        pEffect->SetVector(pEffect->GetParameterByName("ScaleColor"), &vScale);
}
} // namespace

bool GlowsMainLayer(const CGameScene& scene)
{
    const CGraphicsLayer* pMain = scene.GetMainLayer();
    return gGlobalGameManager && gGlobalGameManager->m_fLevelIntroValue < kGlowLayerLevel && pMain &&
           pMain->GetEffect() && Detail() != 0;
}

bool GlowBlurFoldsDownsample()
{
    CBaseRenderTarget* pGlow = ManagerTarget(GAME_RT_GLOW);
    CBaseRenderTarget* pSmall = ManagerTarget(GAME_RT_GLOW_SMALL);
    return pGlow && pSmall &&
           FoldsDownsampleIntoBlur(pSmall->GetWidth(), pSmall->GetHeight(), GlowBlurScale(*pGlow, *pSmall),
                                   kGlowSigma, kGlowMultiplier, GlowHighQuality(), kGlowFaintEnds);
}

void CGameScene::RenderShadowPass()
{
    if (!m_pShadowTarget)
        return;
    if (Detail() == 0)
    {
        if (m_bClearTargets)
        {
            m_pShadowTarget->Begin(0);
            ClearTarget();
            m_pShadowTarget->End();
        }
        return;
    }
    m_pShadowTarget->Begin(0);
    Letterbox();
    ClearTarget();
    DepthOff();
    if (m_pParticles)
        m_pParticles->RenderPass(PARTICLE_PASS_SHADOW);
    m_pShadowTarget->End();
}

void CGameScene::RenderPaintPass()
{
    if (!m_pPaintTarget)
        return;
    if (Detail() == 0)
    {
        if (m_bClearTargets)
        {
            m_pPaintTarget->Begin(0);
            ClearTarget();
            m_pPaintTarget->End();
        }
        return;
    }
    m_pPaintTarget->Begin(0);
    Letterbox();
    // Paint accumulates from frame to frame.
    if (m_bClearTargets)
        ClearTarget();
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    DepthOff();
    if (m_pParticles)
        m_pParticles->RenderPass(PARTICLE_PASS_PAINT);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ZWRITEENABLE, TRUE);
    m_pPaintTarget->End();
}

void CGameScene::RenderHeightPass()
{
    if (!m_pHeightTarget)
        return;
    m_pHeightTarget->Begin(0);
    Letterbox();
    const D3DVIEWPORT9 view = CurrentViewport();
    // Only the squares the last height pass drew in are cleared: the rest still holds its clear.
    const CWGraphicsSurface* pSurface = m_pHeightTarget->GetColorSurface();
    if (m_bClearTargets)
        m_HeightDrawn.Forget();
    ClearRects(m_HeightDrawn.ClearRects(pSurface, view));
    m_HeightDrawn.Cleared(pSurface, view);
    DepthOff();
    if (m_pParticles)
    {
        m_pParticles->RenderPass(PARTICLE_PASS_HEIGHT);
        if (CParticleSystemRenderer* pRenderer = m_pParticles->GetRenderer())
            pRenderer->MarkHeightPassReach(m_HeightDrawn, view);
    }
    DynArray<CJellyFace*> faces;
    for (int i = 0; i < m_Groups.GetSize(); ++i)
    {
        if (m_Groups[i]->m_pFace)
            faces.Add(m_Groups[i]->m_pFace);
    }
    for (const D3DRECT& rect : CJellyFace::ScreenRectsOfAll(faces.GetData(), faces.GetSize(), view))
        m_HeightDrawn.Drew(rect);
    CJellyFace::RenderAll(faces.GetData(), faces.GetSize());
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ZWRITEENABLE, TRUE);
    m_pHeightTarget->End();
}

void CGameScene::RenderGlowPass()
{
    CGameManager* pManager = gGlobalGameManager;
    CBaseRenderTarget* pGlow = ManagerTarget(GAME_RT_GLOW_IMAGE);
    if (!pManager || !pGlow)
        return;
    CBaseRenderTarget* pLastGlow = pManager->GetShownGlow();
    pManager->SetOffscreenPass(1);
    pGlow->Begin(0);
    Letterbox();
    DepthOff();
    SetState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // A cleared glow starts without a trail: the clear would wipe it.
    if (m_bClearTargets)
        ClearTarget();
    else if (pLastGlow && pLastGlow->GetColorTexture())
        DrawTrail(*pLastGlow->GetColorTexture());
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (CGraphicsLayer* pMain = GlowsMainLayer(*this) ? GetMainLayer() : nullptr)
    {
        CBaseEffect* pEffect = pMain->GetEffect();
        D3DXVECTOR4 vScale = m_vLayerScale;
        vScale.w *= kGlowAlphaShare;
        pEffect->SetVector(pEffect->GetParameterByName("ScaleColor"), &vScale);
        pEffect->SetTechniqueByName("GlowPass");
        pEffect->SetFloat(pEffect->GetParameterByName("fYellowGlow"), 0.0f);
        if (CCutOutMesh* pMesh = CutOutForView(*this, *pMain))
            pMesh->RenderInPlaceOf(*pMain);
        else
            pMain->Render(1);
        pEffect->SetTechnique(pEffect->GetTechnique(0));
    }
    for (int i = 0; i < m_Ribbons.GetSize(); ++i)
        m_Ribbons[i]->Render(1);
    if (m_pStuntTracker)
        m_pStuntTracker->RenderGlowAll();
    if (m_pScoreBoard)
        m_pScoreBoard->RenderGlowBar();
    if (m_pSprites)
        m_pSprites->Render();
    SetState(D3DRS_ZENABLE, TRUE);
    SetState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetState(D3DRS_ZWRITEENABLE, FALSE);
    SetState(D3DRS_STENCILENABLE, FALSE);
    SetState(D3DRS_COLORWRITEENABLE, 0xF);
    if (m_pParticles)
        m_pParticles->RenderPass(PARTICLE_PASS_GLOW);
    DepthOff();
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The round-end video and the popup hide the glow behind them; each draw sets its depth test.
    if (m_pSprites)
    {
        SetState(D3DRS_ZENABLE, TRUE);
        m_pSprites->RenderKind(kSpriteKindRoundEndVideo, -1.0f);
        SetState(D3DRS_ZENABLE, TRUE);
        m_pSprites->RenderKind(kSpriteKindPopup, -1.0f);
        DepthOff();
    }
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->RenderGlow();
    }
    // The glow's dashes come after the displayers' lines were flushed: they are drawn here, in the glow.
    GetSceneLines().Flush(0);
    RenderShownBubbleOverlays(*this);
    if (m_pHUD)
        m_pHUD->RenderGlow();
    pManager->ClearScreenLetterboxed();
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    pGlow->End();
    BlurGlowImage(*pManager, *pGlow);
    pManager->SetOffscreenPass(0);
}

void CGameScene::RenderMainLayerPass()
{
    CWGraphicsDevice* device = Device();
    FadeShownTutorials(*this);
    CBaseRenderTarget* pSecond = ManagerTarget(GAME_RT_SCENE_COPY);
    if (device && pSecond && pSecond->GetColorSurface())
        device->SetRenderTarget(1, pSecond->GetColorSurface());
    ClearFrameTargets();
    Letterbox();
    SetState(D3DRS_ZENABLE, TRUE);
    SetState(D3DRS_ZWRITEENABLE, FALSE);
    SetState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    const float f = GetClampedBrightness();
    m_vBackScale = D3DXVECTOR4(f, f, f, 1.0f);
    if (!m_Layers.IsEmpty())
    {
        SetScaleColor(m_Layers[0], m_vBackScale);
        SetState(D3DRS_CULLMODE, D3DCULL_NONE);
        SetState(D3DRS_ALPHABLENDENABLE, FALSE);
        // The background writes the copy's alpha as it was cleared, so the copy is written whole: a
        // write masked to colour would read every pixel of it back first.
        SetState(D3DRS_COLORWRITEENABLE1, 0xF);
        m_Layers[0]->Render(1);
    }
    // The back screens leave the copy's alpha as it is.
    SetState(D3DRS_COLORWRITEENABLE1,
             D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    if (m_pBackScreens)
        m_pBackScreens->Render();
    SetState(D3DRS_ZWRITEENABLE, TRUE);
    SetState(D3DRS_COLORWRITEENABLE1, 0xF);
    CGraphicsLayer* pMain = GetMainLayer();
    if (CBaseEffect* pEffect = pMain ? pMain->GetEffect() : nullptr)
    {
        pEffect->SetTextureHandle(pEffect->GetParameterByName("BWTexture"),
                                  m_pShadowTarget ? m_pShadowTarget->GetTexture() : nullptr);
        pEffect->SetTextureHandle(pEffect->GetParameterByName("PaintTexture"),
                                  m_pPaintTarget ? m_pPaintTarget->GetTexture() : nullptr);
        pEffect->SetTextureHandle(pEffect->GetParameterByName("NormalMap"), m_pNormalMap);
        SelectMainLayerTechnique(*pEffect, m_vFlatNormal, ShowsTopLevel(*this, *pMain));
    }
    RenderShownSigns(*this);
    if (m_pSprites)
        m_pSprites->RenderOverlay(1.0f);
    SetState(D3DRS_ZENABLE, TRUE);
    SetState(D3DRS_ZWRITEENABLE, TRUE);
    SetState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    for (int i = 0; i < m_Ribbons.GetSize(); ++i)
        m_Ribbons[i]->Render(0);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    SetState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    SetState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    SetState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    SetState(D3DRS_ALPHATESTENABLE, TRUE);
    SetState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    SetState(D3DRS_ALPHAREF, kFrontAlphaReference);
    m_vLayerScale = D3DXVECTOR4(f, f, f, 1.0f);
    if (m_pFrontLayer)
    {
        SetScaleColor(m_pFrontLayer, m_vLayerScale);
        m_pFrontLayer->Render(1);
    }
    else
    {
        for (int k = 1; k < m_Layers.GetSize(); ++k)
        {
            SetScaleColor(m_Layers[k], m_vLayerScale);
            CCutOutMesh* pMesh = k == 1 && pMain ? CutOutForView(*this, *pMain) : nullptr;
            if (pMesh)
                pMesh->RenderInPlaceOf(*pMain);
            else
                m_Layers[k]->Render(1);
        }
    }
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    if (m_pStuntTracker)
        m_pStuntTracker->RenderAll();
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->RenderAim();
    }
    GetSceneLines().Flush(1);
    // The particles join the layers' batch of work: the scene copy stays bound with its writes off
    // (a change of targets would end the batch, which the rasteriser then finishes on its own).
    SetState(D3DRS_COLORWRITEENABLE1, 0);
    if (m_pParticles)
        m_pParticles->RenderPass(PARTICLE_PASS_STANDARD);
    SetState(D3DRS_COLORWRITEENABLE1, 0xF);
    if (device)
        device->SetRenderTarget(1, nullptr);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
    SetState(D3DRS_ALPHAREF, 0);
}
