/*
 * Builds the panel that fits the scene's game mode, then fades, updates and draws it with the
 * trophy row and the tips. The constructor picks by mode; afterwards the update and draw passes go
 * by the m_bHas flags alone. Texts are placed in reference pixels and converted to clip space
 * here. For flying stunt icons the path runs the other way: GetCounterScreenPoint picks a pixel
 * and GetStuntIconPosition projects it back into the level, until ShowStuntIcon handles the
 * arrival.
 */
#include "powder/Overlays/GameHUD.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTimer.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>

namespace
{
constexpr int kEmptyStuntIcon = 16;
constexpr int kFlipTalent = 2;
constexpr float kStarPopSettled = 10.0f;
// The counter targets as fractions of the back buffer.
constexpr float kComboTargetX = 0.9640625f;
constexpr float kComboTargetY = 0.9291667f;
constexpr float kMarkerTargetY = 0.9236111f;
constexpr float kClockTargetX = 0.9671875f;
constexpr float kClockTargetY = 0.87222224f;
constexpr D3DCOLOR kConfettiColour = 0xFFFFFF00u;

void ReleaseTexture(CTextureHandle*& pTexture)
{
    ReleaseTextureHandle(&pTexture);
}

void DeleteClip(CVideoWrapper*& pVideo)
{
    delete pVideo;
    pVideo = nullptr;
}

void DestroyLayer(CGUILayer*& pLayer)
{
    CGUILayer::Destroy(pLayer);
    pLayer = nullptr;
}

int HUDFont()
{
    // Without a manager or a menu the font index is -1, and MakeHUDText hands that to SetFont
    // unchanged.
    const IGameMenu* pMenu = gGlobalGameManager ? gGlobalGameManager->m_pGameMenu : nullptr;
    return pMenu ? pMenu->GetHUDFont() : -1;
}
} // namespace

CTextObject* MakeHUDText()
{
    CTextObject* pText = new CTextObject();
    if (!pText)
        return nullptr;
    const CGameManager* pManager = gGlobalGameManager;
    if (pManager && pManager->m_pTextOverlayEffect)
        pText->SetEffect(pManager->m_pTextOverlayEffect);
    pText->SetFont(HUDFont());
    pText->m_bAspectCorrect = 1;
    return pText;
}

CGameHUD::CGameHUD()
{
    gGameTimers[kTimerHUD2].SetElapsedTime(kStarPopSettled);
    m_pText = MakeHUDText();
    CGameManager* pManager = gGlobalGameManager;
    if (pManager)
    {
        m_pComboIconTexture = pManager->GetHUDStuntIcon(kEmptyStuntIcon);
        pManager->LoadGUITexture("HUD\\Star.dds", &m_pStarTexture, 0);
    }
    m_fFade = 0.0f;
    const CGameScene* pScene = gGlobalPointerToScene;
    // Modes not listed get no panel of their own; the trophy clips and the flip banner below do
    // not depend on the mode.
    switch (pScene ? pScene->m_nGameMode : 0)
    {
    case GAME_MODE_TRAINING:
    case GAME_MODE_FREESTYLE:
    case GAME_MODE_COMBO_RUSH:
        BuildComboPanel();
        break;
    case GAME_MODE_MASTER_SHOTS:
        BuildMasterShotMarkers();
        break;
    case GAME_MODE_DIZ_EDUVOR_ORUZIVOZ:
        BuildOlympicsPanel();
        break;
    default:
        break;
    }
    LoadTrophyVideos();
    if (ProfileHasTalent(kFlipTalent))
        BuildFlipBanner();
}

CGameHUD::~CGameHUD()
{
    // Layers go before the clips and textures freed further down, so no layer outlives a picture
    // it may still refer to.
    for (CGUILayer*& pLayer : m_TrophyLayers)
        DestroyLayer(pLayer);
    m_TrophyLayers.RemoveAll();
    for (CGUILayer** ppLayer :
         {&m_pTipLayer, &m_pFlipLayer, &m_pOlympicsStripLayer, &m_pOlympicsClockLayer, &m_pComboPanelLayer,
          &m_pComboCounterLayer, &m_pComboIconLayer, &m_pMasterShotLayer})
        DestroyLayer(*ppLayer);
    for (CGUILayer*& pStar : m_apOlympicsStarLayers)
        DestroyLayer(pStar);
    // Only cleared, not destroyed: this pointer marks the layer to draw and owns nothing.
    m_pActiveTipLayer = nullptr;
    for (CVideoWrapper** ppVideo :
         {&m_pFlipVideo, &m_pOlympicsClockVideo, &m_pComboPanelVideo, &m_pComboCounterVideo})
        DeleteClip(*ppVideo);
    for (CVideoWrapper*& pVideo : m_apTrophyVideos)
        DeleteClip(pVideo);
    // m_pComboIconTexture is left out on purpose: it is borrowed from the game manager and must
    // not be released here.
    for (CTextureHandle** ppTexture :
         {&m_pStarTexture, &m_pOlympicsStripTexture, &m_pMasterShotFirstTexture, &m_pMasterShotSecondTexture})
        ReleaseTexture(*ppTexture);
    for (CTextObject** ppText : {&m_pText, &m_pCounterText})
    {
        delete *ppText;
        *ppText = nullptr;
    }
}

bool CGameHUD::IsLive() const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (GetActiveBillboardSprite())
        return false;
    return HUDMenuState() == kMenuStatePlaying && !(pScene && pScene->m_bEditMode) && !m_bHidden;
}

void CGameHUD::UpdateFade()
{
    const float dt = gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kHUDFrameTime;
    const bool popup = gGlobalPointerToScene && GetActiveBillboardSprite();
    // The fade moves by one frame step either way: at a step of 0.1 it needs ten updates from 0 to
    // 1. Without the clamp below it would run on past 0 while hidden, and the HUD would come back
    // late.
    m_fFade += !popup && IsLive() ? dt : -dt;
    m_fFade = std::clamp(m_fFade, 0.0f, 1.0f);
}

void CGameHUD::Update()
{
    // Runs first, so the panels updated below see this step's fade.
    UpdateFade();
    if (m_bHasFlipBanner)
        UpdateFlipBanner();
    if (m_bHasOlympicsPanel)
        UpdateOlympicsPanel();
    if (m_bHasComboPanel)
        UpdateComboPanel();
    UpdateTrophyRow();
    UpdateTips();
}

void CGameHUD::Render()
{
    // The HUD must cover the scene whatever depth is already in the buffer, hence a depth test
    // that passes everywhere.
    SetHUDRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    SetHUDRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (m_bHasOlympicsPanel)
        DrawOlympicsPanel();
    if (m_bHasFlipBanner)
        DrawFlipBanner();
    if (m_bHasMasterShotMarkers)
        DrawMasterShotMarkers();
    if (m_bHasComboPanel)
        DrawComboPanel();
    // Layout is put off until the draw, just before the loop that renders the row, so the layers
    // appear in their new places this frame.
    if (m_bRelayoutTrophies)
        LayOutTrophyRow();
    for (CGUILayer* pLayer : m_TrophyLayers)
        pLayer->Render(1.0f);
    if (m_pActiveTipLayer)
        m_pActiveTipLayer->Render(1.0f);
    // Later drawing relies on nearer geometry hiding it again, so the usual less-or-equal test is
    // put back.
    SetHUDRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void CGameHUD::RenderGlow()
{
    SetHUDRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    SetHUDRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (m_bHasComboPanel)
        DrawComboGlow();
    SetHUDRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void CGameHUD::ResetDisplayLevel()
{
    m_fComboTimerValue = 0.0f;
}

void CGameHUD::DrawText(const char* pszText, int x, int y, float fScale, int nFlags)
{
    if (m_pText)
        DrawText(*m_pText, pszText, x, y, fScale, nFlags);
}

void CGameHUD::DrawText(CTextObject& text, const char* pszText, int x, int y, float fScale, int nFlags)
{
    CTextObject* pText = &text;
    float width = 0.0f;
    float height = 0.0f;
    if (!GetBackBufferSize(width, height))
        return;
    // Back-buffer pixels per reference pixel, taken from the width for both axes so that texts
    // keep their shape; 1.5 on a 1920-wide buffer.
    const float u = width / kHUDReferenceWidth;
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    // On a 1920-wide buffer x = 100 gives 300 / 1920 - 1 = -0.84375, and x = -100 gives the
    // mirrored 0.84375. Zero counts as the left edge.
    const float nx = x >= 0 ? 2.0f * fx * u / width - 1.0f : 1.0f + 2.0f * fx * u / width;
    // Clip space points up while reference pixels count down: on 1920 x 1080, y = 72 gives 1 - 0.2
    // = 0.8 and y = -72 gives -0.8.
    const float ny = y >= 0 ? 1.0f - 2.0f * fy * u / height : -2.0f * fy * u / height - 1.0f;
    pText->m_fScale = fScale;
    pText->m_fStretchX = kHUDTextStretch;
    pText->SetFlags(static_cast<DWORD>(nFlags));
    pText->SetText(pszText);
    // A text the font draws straight to the screen is placed from its position alone: its quad's
    // corners would go unused.
    const D3DXVECTOR3 position(nx, ny, 0.0f);
    if (pText->IsDirectDraw() && !pText->GetVideo())
        pText->m_vPosition = position;
    else
        pText->SetPosition(position, nullptr);
    pText->Draw();
}

bool CGameHUD::GetCounterScreenPoint(const CTextureHandle* pIcon, float& x, float& y) const
{
    float width = 0.0f;
    float height = 0.0f;
    GetBackBufferSize(width, height);
    if (m_bHasComboPanel)
    {
        // On a 1280 x 720 back buffer the fractions give pixel (1234, 669).
        x = kComboTargetX * width;
        y = kComboTargetY * height;
        return true;
    }
    if (m_bHasMasterShotMarkers)
    {
        const int target = MatchingTarget(FloatingIconIndex(pIcon));
        // With no matching target the first marker's place is still written, but the result is
        // false. f is a distance from the right edge, which the next line mirrors.
        const float f = kMarkerFirstX + kMarkerSpacing * static_cast<float>(target < 0 ? 0 : target);
        x = width * (1.0f - f / kHUDReferenceWidth);
        y = kMarkerTargetY * height;
        return target >= 0;
    }
    // Also the fallback when neither the combo panel nor the markers exist.
    x = kClockTargetX * width;
    y = kClockTargetY * height;
    return true;
}

bool CGameHUD::GetStuntIconPosition(const CTextureHandle* pIcon, D3DXVECTOR3& vPos) const
{
    float x = 0.0f;
    float y = 0.0f;
    const bool bMatched = GetCounterScreenPoint(pIcon, x, y);
    float width = 0.0f;
    float height = 0.0f;
    const CGameScene* pScene = gGlobalPointerToScene;
    // vPos is left untouched when there is no scene, camera or buffer size, or when the matrix
    // cannot be inverted; the result tells only whether a target matched.
    if (pScene && pScene->m_pCamera && GetBackBufferSize(width, height))
    {
        // The screen point back onto the level's plane (z = 0) through the camera's inverse view and
        // projection.
        D3DXMATRIX viewProjection;
        D3DXMATRIX inverse;
        // D3DX multiplies row vectors, so view comes before projection.
        D3DXMatrixMultiply(&viewProjection, &pScene->m_pCamera->GetViewMatrix(),
                           &pScene->m_pCamera->GetProjectionMatrix());
        if (D3DXMatrixInverse(&inverse, nullptr, &viewProjection))
        {
            // Pixel to clip space, with y flipped: (1234, 669) on 1280 x 720 becomes about (0.928,
            // -0.858).
            const float cx = x / width * 2.0f - 1.0f;
            const float cy = 1.0f - y / height * 2.0f;
            D3DXVECTOR3 vNear;
            D3DXVECTOR3 vFar;
            // Direct3D's clip depth runs from 0 at the near plane to 1 at the far plane, so these
            // two points span the view ray through the pixel.
            const D3DXVECTOR3 clipNear(cx, cy, 0.0f);
            const D3DXVECTOR3 clipFar(cx, cy, 1.0f);
            // TransformCoord also divides by w, which a perspective projection needs.
            D3DXVec3TransformCoord(&vNear, &clipNear, &inverse);
            D3DXVec3TransformCoord(&vFar, &clipFar, &inverse);
            // Walks the ray to z = 0: with near z -9 and far z 91 the factor is 9 / 100 = 0.09. A
            // ray parallel to the plane never meets it, so vPos stays as it was.
            if (vFar.z != vNear.z)
                vPos = vNear + (vFar - vNear) * (-vNear.z / (vFar.z - vNear.z));
        }
    }
    return bMatched;
}

void CGameHUD::ShowStuntIcon(CTextureHandle* pIcon)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->m_pStuntTracker)
        pScene->m_pStuntTracker->EmitComboConfetti(1.0f, 100.0f, kConfettiColour, 35.0f, 1, pIcon);
    // The index found from the flying icon's texture serves both the panel's icon and the marker
    // search.
    const int g = FloatingIconIndex(pIcon);
    if (gGlobalGameManager)
        m_pComboIconTexture = gGlobalGameManager->GetHUDStuntIcon(g);
    if (m_bHasMasterShotMarkers)
        ReachMasterShotTarget(g);
    // Must follow the lookup above, or the layer would get the previous stunt's icon.
    if (m_bHasComboPanel && m_pComboIconLayer)
        m_pComboIconLayer->SetTexture(m_pComboIconTexture);
}
