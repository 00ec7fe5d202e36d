// One frame of the level world: the off-screen masks, then the composition into the current target.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/NotDrawnYet.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/ShownTutorials.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scoring/ScoreBoard.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kUVStep = 0.2f;
constexpr float kBlinkHalf = 0.5f;
constexpr float kVCRShown = 0.999999f;

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

D3DXHANDLE Param(CBaseEffect* pEffect, const char* pszName)
{
    return pEffect->GetParameterByName(pszName);
}

// The blinking corner text while a clip records or plays.
void PrintClipIndicator(CGameManager& manager, bool bRecording)
{
    CTextPrinter* pPrinter = manager.BeginTextPrinter();
    pPrinter->m_nX = 16;
    pPrinter->m_nY = 32;
    pPrinter->m_dwColor = 0xFFFFFFFF;
    pPrinter->Printf(bRecording ? " >> Rec " : " >> Play ");
    manager.EndTextPrinter(pPrinter);
}

CTextureHandle* TargetTexture(CBaseRenderTarget* pTarget)
{
    return pTarget ? pTarget->GetTexture() : nullptr;
}

// The height image is the view's size: its texels lie one to a pixel of the view.
bool HeightImageFillsView(const CGameScene& scene, const D3DVIEWPORT9& view)
{
    CBaseRenderTarget* pHeight = scene.m_pHeightTarget;
    return pHeight && pHeight->GetWidth() == view.Width && pHeight->GetHeight() == view.Height;
}

// The most draws the liquid is split into, one per row of squares the height image holds.
constexpr std::size_t kMostReachDraws = 32;

// The rectangles of the view where the height image holds anything this frame: the rows of squares
// its draws reached, or their box when there are more rows than kMostReachDraws (or none); the whole
// view unless the image is drawn through the whole of itself and read pixel for pixel through a view
// of its size (filtered into another size, its pixels reach past their own).
std::vector<D3DRECT> HeightReach(CGameScene& scene, const D3DVIEWPORT9& view)
{
    const D3DRECT whole{static_cast<LONG>(view.X), static_cast<LONG>(view.Y),
                        static_cast<LONG>(view.X + view.Width), static_cast<LONG>(view.Y + view.Height)};
    const D3DVIEWPORT9& drawn = scene.m_HeightDrawn.View();
    if (!HeightImageFillsView(scene, view) || drawn.X != 0 || drawn.Y != 0 || drawn.Width != view.Width ||
        drawn.Height != view.Height)
        return {whole};
    std::vector<D3DRECT> rects = scene.m_HeightDrawn.DrawnRects();
    D3DRECT box{whole.x1, whole.y1, whole.x1, whole.y1};
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        D3DRECT& moved = rects[i];
        moved = D3DRECT{moved.x1 + whole.x1, moved.y1 + whole.y1, moved.x2 + whole.x1, moved.y2 + whole.y1};
        box = i > 0 ? D3DRECT{std::min(box.x1, moved.x1), std::min(box.y1, moved.y1),
                              std::max(box.x2, moved.x2), std::max(box.y2, moved.y2)}
                    : moved;
    }
    if (rects.empty() || rects.size() > kMostReachDraws)
        return {box};
    return rects;
}

// Holds the device's scissor test to a rectangle while it lives, then gives the device its own back.
class CScissorScope
{
public:
    CScissorScope(CWGraphicsDevice& device, IDirect3DDevice9& d3d, const D3DRECT& rect)
        : m_Device(device), m_D3D(d3d)
    {
        m_Device.GetRenderState(D3DRS_SCISSORTESTENABLE, &m_dwEnabled);
        m_D3D.GetScissorRect(&m_Rect);
        const RECT scissor{rect.x1, rect.y1, rect.x2, rect.y2};
        m_D3D.SetScissorRect(&scissor);
        m_Device.SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    }
    ~CScissorScope()
    {
        m_D3D.SetScissorRect(&m_Rect);
        m_Device.SetRenderState(D3DRS_SCISSORTESTENABLE, m_dwEnabled);
    }
    CScissorScope(const CScissorScope&) = delete;
    CScissorScope& operator=(const CScissorScope&) = delete;

private:
    CWGraphicsDevice& m_Device;
    IDirect3DDevice9& m_D3D;
    DWORD m_dwEnabled = FALSE;
    RECT m_Rect{0, 0, 0, 0};
};

// The liquid's technique for the current view: where the height image lies texel for pixel under
// it, the one that reads the image unfiltered.
void SelectLiquidTechnique(const CGameScene& scene, CBaseEffect& liquid)
{
    CWGraphicsDevice* device = Device();
    D3DVIEWPORT9 view{};
    const bool bAtPixel = device && device->GetViewport(&view) && HeightImageFillsView(scene, view);
    liquid.SetTechniqueByName(bAtPixel ? "SM3TechniqueAtPixel" : "SM3Technique");
}

// The object drawn only where the height image holds anything: the liquid's effect discards every
// other pixel.
void RenderInHeightReach(CGameScene& scene, CRenderObject& object)
{
    CWGraphicsDevice* device = Device();
    IDirect3DDevice9* d3d = device ? device->GetD3DDevice() : nullptr;
    D3DVIEWPORT9 view{};
    if (!d3d || !device->GetViewport(&view))
    {
        object.Render(0);
        return;
    }
    for (const D3DRECT& rect : HeightReach(scene, view))
    {
        const CScissorScope scissor(*device, *d3d, rect);
        object.Render(0);
    }
}
} // namespace

float CGameScene::GetClampedBrightness() const
{
    const float s = gGlobalGameManager ? gGlobalGameManager->m_fSceneBrightness : 0.0f;
    return std::clamp(s, 0.0f, 1.0f);
}

void CGameScene::Render()
{
    // Runs of plain layers that share effect, technique and texture reach the device as one draw.
    const CQuadBatchScope batch;
    CGameManager* pManager = gGlobalGameManager;
    float afFrameUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CTextureHandle* pMenuFrame = pManager && pManager->m_pGameMenu
                                     ? pManager->m_pGameMenu->GetBackgroundVideoFrame(afFrameUV)
                                     : nullptr;
    // Behind a menu's still frame the masks keep what they held when the menu came up.
    const bool bMasks = !pMenuFrame || m_bRefreshMasks;
    if (m_pBackScreens)
    {
        m_pBackScreens->Update();
        m_pBackScreens->RenderGlow();
    }
    if (bMasks)
    {
        RenderShadowPass();
        RenderPaintPass();
    }
    RenderGlowPass();
    RenderHeightPass();
    RenderMainLayerPass();
    SetLiquidFrameParameters();
    RenderLiquid();
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->Render();
    }
    if (m_pScoreBoard)
        m_pScoreBoard->RenderComboBar(1.0f);
    if (m_pSprites)
        m_pSprites->RenderAll(1.0f);
    if (m_pParticles)
        m_pParticles->RenderPass(PARTICLE_PASS_POST_SCENE_LATE);
    // The round-end video, the camera target and the popup go on top of everything else.
    if (m_pSprites)
    {
        for (int nKind : {kSpriteKindRoundEndVideo, kSpriteKindCameraTarget, kSpriteKindPopup})
            m_pSprites->RenderKind(nKind, 1.0f);
    }
    RenderShownBubbles(*this);
    D3DXMatrixIdentity(&m_matWorld);
    if (CWGraphicsDevice* device = Device())
    {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    }
    if (m_pClipOnObject && m_pClipOnObject->GetEffect())
        m_pClipOnObject->GetEffect()->SetTechniqueByName("Liquid");
    if (m_pLevelIntro)
        m_pLevelIntro->Render();
    UpdateTargetSprites();
    const bool bShowRecord = (m_bRecording || m_bPlaying) && pManager &&
                             pManager->m_fVCRAmount >= kVCRShown &&
                             m_fRealTime - std::floor(m_fRealTime) > kBlinkHalf;
    if (bShowRecord)
        PrintClipIndicator(*pManager, m_bRecording != 0);
    // The clear asked for is done once, by the frame that drew the masks; from then on paint
    // accumulates and the glow keeps its trail.
    if (bMasks)
        m_bClearTargets = 0;
    m_bRefreshMasks = 0;
    m_bSingleStep = 0;
    if (m_bEditMode && m_pEditorHook)
        m_pEditorHook->DrawOverlay();
}

void CGameScene::SetLiquidFrameParameters()
{
    CBaseEffect* pEffect = m_pLiquidObject ? m_pLiquidObject->GetEffect() : nullptr;
    if (!pEffect)
        return;
    CGameManager* pManager = gGlobalGameManager;
    pEffect->SetFloat(Param(pEffect, "UVStep"), kUVStep);
    pEffect->SetFloat(Param(pEffect, "UseDepthJelly"), m_pDepthObject ? 1.0f : 0.0f);
    D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
    if (m_pCamera)
        vEye = m_pCamera->GetEyePosition();
    pEffect->SetFloat3(Param(pEffect, "CamPos"), &vEye.x);
    float afResolution[2] = {0.0f, 0.0f};
    if (pManager && pManager->m_Viewport.Width > 0 && pManager->m_Viewport.Height > 0)
    {
        afResolution[0] = 0.5f / static_cast<float>(pManager->m_Viewport.Width);
        afResolution[1] = 0.5f / static_cast<float>(pManager->m_Viewport.Height);
    }
    pEffect->SetFloat2(Param(pEffect, "Resolution"), afResolution);
    pEffect->SetFloat(Param(pEffect, "BWTinter"), GetFlipEffectStrength());
    pEffect->SetTextureHandle(
        Param(pEffect, "Background"),
        TargetTexture(pManager ? pManager->GetRenderTarget(GAME_RT_SCENE_COPY) : nullptr));
    pEffect->SetTextureHandle(Param(pEffect, "MainLayerNormal"), m_pNormalMap);
    CGraphicsLayer* pMain = GetMainLayer();
    pEffect->SetTextureHandle(Param(pEffect, "MainLayer"), pMain ? pMain->GetTexture() : nullptr);
    pEffect->SetTextureHandle(Param(pEffect, "BWTexture"), TargetTexture(m_pShadowTarget));
    pEffect->SetTextureHandle(Param(pEffect, "PaintTexture"), TargetTexture(m_pPaintTarget));
    SetFrontLayerParameters(pEffect);
    pEffect->SetTechniqueByName("SM3Technique");
    const float s = GetClampedBrightness();
    m_vScaleColor = D3DXVECTOR4(s, s, s, 1.0f);
    pEffect->SetVector(Param(pEffect, "ScaleColor"), &m_vScaleColor);
}

void CGameScene::RenderLiquid()
{
    if (!m_pDepthObject)
    {
        if (m_pParticles)
            m_pParticles->RenderPass(PARTICLE_PASS_POST_SCENE);
        return;
    }
    // Over a level with depth the liquid's own object, a cell over the depth grid's plane, is drawn
    // with the liquid's effect over the height map.
    CBaseEffect* pLiquid = m_pLiquidObject ? m_pLiquidObject->GetEffect() : nullptr;
    if (!pLiquid)
        return;
    pLiquid->SetTextureHandle(Param(pLiquid, "BaseTexture"), TargetTexture(m_pHeightTarget));
    SelectLiquidTechnique(*this, *pLiquid);
    RenderInHeightReach(*this, *m_pLiquidObject);
}
