// The image after the scene: the focus blur, the final full-screen pass, the intro's title
// composition, the glow blur, the shadow mask of the level loader and the game manager's targets.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/AlphaShadowBlur.h"
#include "powder/App/FocusCircles.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameVideo.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kAspect16x9 = 1.7777778f;
// Gain per unit of m_fFrameStep: an amount rises from 0 to 1 in half a unit.
constexpr float kRampUp = 2.0f;
// Slower than the rise: a full focus takes about 1.1 units to fade.
constexpr float kFocusFall = 0.9f;
constexpr int kAirStrikeTalent = 9;
constexpr float kVCRShare = 0.65f;
constexpr float kGradeLimit = 0.5f;
constexpr float kLoadingDelay = 3.0f;
constexpr int kFollowMode = 2;
// The action shot's circle is larger than the others.
constexpr float kActionFocusFactor = 1.7f;
// The score board's circle while the camera looks at it (its focus sprites are up).
constexpr float kScoreBoardFocusFactor = 1.15f;
constexpr UINT kTextTargetSize = 1024;

struct TTargetSize
{
    // Index into m_apRenderTargets.
    int nSlot;
    // Divides the back buffer's size; 0 stands for a fixed square of kTextTargetSize.
    UINT nDivisor;
};
// With a back buffer of 1280 by 720, divisor 2 gives 640 by 360 and divisor 4 gives 320 by 180.
constexpr TTargetSize kTargetSizes[] = {
    {GAME_RT_SHARED_TEXT, 0}, {GAME_RT_FRONT_END_BACKGROUND, 1},
    {GAME_RT_SMALL_BLUR, 2},  {GAME_RT_GLOW, 2},
    {GAME_RT_BLUR_TEMP, 2},   {GAME_RT_SCENE_COPY, 1},
    {GAME_RT_SNAPSHOT, 1},    {GAME_RT_MAIN_SCENE, 1},
    {GAME_RT_GLOW_IMAGE, 2},  {GAME_RT_GLOW_SMALL, 4},
    {GAME_RT_GLOW_WORK, 4},
};

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = ::GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

void SetState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Without a device the state is dropped silently, so callers need no check of their own.
    if (CWGraphicsDevice* device = Device())
        device->SetRenderState(state, value);
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

TScreenRect RectOf(const D3DVIEWPORT9& v)
{
    // Right and bottom are the edges just past the last pixel: Y 40 with height 720 gives 40 to
    // 760.
    return TScreenRect{static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.X + v.Width),
                       static_cast<float>(v.Y + v.Height)};
}

// The frame's part of a target the size of the whole screen.
TTextureRect PictureTextureRect(const D3DVIEWPORT9& frame, const D3DVIEWPORT9& screen)
{
    // An empty screen gives the whole texture instead of a division by zero.
    if (screen.Width == 0 || screen.Height == 0)
        return TTextureRect{0.0f, 0.0f, 1.0f, 1.0f};
    const auto w = static_cast<float>(screen.Width);
    const auto h = static_cast<float>(screen.Height);
    // For a frame at Y 40, 720 high, on a screen 800 high, the texture rows run from 0.05 to 0.95.
    return TTextureRect{static_cast<float>(frame.X) / w, static_cast<float>(frame.Y) / h,
                        static_cast<float>(frame.X + frame.Width) / w,
                        static_cast<float>(frame.Y + frame.Height) / h};
}

RECT WinRectOf(const D3DVIEWPORT9& v)
{
    return RECT{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                static_cast<LONG>(v.Y + v.Height)};
}

// While the tape does not show, the technique's twin without it where the effect has one: the same
// picture, without the tape's fetch for every pixel.
void LeaveOutTheTapeWhileItIsOff(CBaseEffect* pEffect, const char* pszTwin, float fTapeAmount)
{
    // Replaces the technique already set, so it has to run after that choice and before the draw.
    // An effect without the twin keeps its technique.
    if (fTapeAmount <= 0.0f && pEffect->GetTechniqueByName(pszTwin))
        pEffect->SetTechniqueByName(pszTwin);
}
} // namespace

void CGameManager::CreateRenderTargets()
{
    CGraphicsDevice* graphics = ::GetGraphicsDevice();
    if (graphics && graphics->GetDeviceWrapper())
    {
        // The targets follow the back buffer as it is now. Divisions round down: a width of 1366
        // divided by 4 gives 341.
        const UINT w = graphics->GetBackBufferDesc().Width;
        const UINT h = graphics->GetBackBufferDesc().Height;
        for (const TTargetSize& size : kTargetSizes)
        {
            // A filled slot is kept, so the method can be called again to fill gaps; to get a new
            // size the slot must be emptied first.
            if (m_apRenderTargets[size.nSlot])
                continue;
            // The main scene is the one target created with a depth buffer of its own.
            auto* pTarget = new CBaseRenderTarget();
            if (size.nDivisor == 0)
                pTarget->Create(kTextTargetSize, kTextTargetSize, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
            else
                pTarget->Create(w / size.nDivisor, h / size.nDivisor, D3DFMT_A8R8G8B8, 0,
                                size.nSlot == GAME_RT_MAIN_SCENE ? kRenderTargetOwnDepth : 0, 1, 0.0f);
            m_apRenderTargets[size.nSlot] = pTarget;
        }
    }
    ResetViewport(0);
}

bool CGameManager::IsScoreBoardFocused() const
{
    return m_pScene && m_pScene->m_pScoreBoard && m_pScene->m_pSprites &&
           m_pScene->m_pSprites->HasKind(kSpriteKindScoreBoardFocus);
}

// Moves two amounts per frame: m_fFocusBlurAmount for a menu over the game and m_fFocusAmount for
// a focus on one spot. The first matching source sets the focus, in the order popup, follow
// camera, score board, action shot. Both amounts then feed one blur, drawn over the current
// target.
void CGameManager::UpdateFocusBlur()
{
    const float s = m_fFrameStep;
    // A menu over the game, or a watched clip paused under its playback bar.
    const bool bClipBar =
        m_pScene && m_pScene->IsSharedClipPlayback() && m_pGameMenu && m_pGameMenu->IsClipPlaybackBarOpen();
    const bool bOverlay = (m_pGameMenu && m_pGameMenu->IsOverlayActive()) || bClipBar;
    if (bOverlay && !m_bTitlePhase && m_nGameState != GAME_STATE_INTRO)
        m_fFocusBlurAmount += kRampUp * s;
    else
        m_fFocusBlurAmount -= kRampUp * s;
    // Without a scene the blur ends at once instead of fading.
    m_fFocusBlurAmount = m_pScene ? Clamp01(m_fFocusBlurAmount) : 0.0f;

    const CPlayerController* pPlayer =
        m_pScene && m_pScene->m_nControllers > 0 ? m_pScene->m_apControllers[0] : nullptr;
    const CFloatingCamera* pCamera = m_pScene ? m_pScene->m_pCamera : nullptr;
    const bool bFollow = pCamera && pCamera->GetMode() == kFollowMode;
    // The action shot keeps its group sharp until the final shot releases it.
    const CPowderGroup* pActionTarget =
        pCamera && pCamera->GetMode() == kCameraModeAction && !pCamera->IsFinalShot() ? pCamera->GetTarget()
                                                                                      : nullptr;
    const CTempSprite* pPopup = GetActiveBillboardSprite();
    if (pPopup)
    {
        // No viewport test is needed in this branch: SetFocusCentre keeps the old centre when the
        // viewport is empty.
        SetFocusCentre(pPopup->m_vPosition.x, pPopup->m_vPosition.y);
        m_fFocusFactor = 1.0f;
        m_fFocusAmount += kRampUp * s;
    }
    else if (bFollow && m_Viewport.Width > 0 && m_Viewport.Height > 0)
    {
        // Without a group the focus still rises, around the last centre.
        if (pPlayer && pPlayer->m_pGroup)
            SetFocusCentre(pPlayer->m_pGroup->m_vCentre.x, pPlayer->m_pGroup->m_vCentre.y);
        m_fFocusFactor = 1.0f;
        m_fFocusAmount += kRampUp * s;
    }
    else if (IsScoreBoardFocused() && m_Viewport.Width > 0 && m_Viewport.Height > 0)
    {
        const D3DXVECTOR2& vBoard = m_pScene->m_pScoreBoard->m_vPosition;
        SetFocusCentre(vBoard.x, vBoard.y);
        m_fFocusFactor = kScoreBoardFocusFactor;
        m_fFocusAmount += kRampUp * s;
    }
    else if (pActionTarget && m_Viewport.Width > 0 && m_Viewport.Height > 0)
    {
        float afScreen[2];
        WorldToScreen(afScreen, pActionTarget->m_vCentre.x, pActionTarget->m_vCentre.y);
        // Divided here without a check; the branch condition has already ruled out an empty
        // viewport.
        m_afFocusCentre[0] = afScreen[0] / static_cast<float>(m_Viewport.Width);
        m_afFocusCentre[1] = afScreen[1] / static_cast<float>(m_Viewport.Height);
        m_fFocusFactor = kActionFocusFactor;
        m_fFocusAmount += kRampUp * s;
    }
    else
        m_fFocusAmount -= kFocusFall * s;
    // With no source left, the centre and factor keep their last values, so the circle fades out
    // where it was instead of jumping away.
    m_fFocusAmount = Clamp01(m_fFocusAmount);

    TFocusCircleInputs inputs;
    inputs.fFocus = m_fFocusAmount;
    inputs.vCentre = D3DXVECTOR2(m_afFocusCentre[0], m_afFocusCentre[1]);
    inputs.fFactor = m_fFocusFactor;
    // An attached object gets its circle only through a popup. Its position goes in as a fraction
    // of the screen, like the main centre.
    if (const CTempSprite* pAttached = pPopup ? pPopup->GetAttachedObject() : nullptr)
    {
        const D3DXVECTOR3& vAt = pAttached->m_vPosition;
        inputs.bAttached = true;
        inputs.vAttached = ScreenFraction(vAt.x, vAt.y);
        inputs.bTutorialRunning =
            m_pScene && m_pScene->m_pCurrentRound && m_pScene->m_pCurrentRound->HasActiveTutorialElement();
    }
    // Independent of the popup and camera focus above, so this circle is passed on even when none
    // of them is active.
    if (const CPowderGroup* pTrainee = AirStrikeTrainee())
    {
        inputs.bTrainingCircle = true;
        inputs.vTrainingCentre = ScreenFraction(pTrainee->m_vCentre.x, pTrainee->m_vCentre.y);
    }
    const TAlphaCircles circles = BuildFocusCircles(inputs);
    // Any focus at all takes precedence over the menu's blur; the two are not added.
    const float t = m_fFocusAmount != 0.0f ? m_fFocusAmount : m_fFocusBlurAmount;
    // The blurred picture is mixed in over the first half of t and strengthened over the second: t
    // = 0.25 gives 0.5 and 0, t = 0.75 gives 1 and 0.35, t = 1 gives 1 and 0.7.
    ApplyFocusBlur(Clamp01(2.0f * t), Clamp01(2.0f * (t - 0.5f)) * 0.7f,
                   circles.nCount > 0 ? &circles : nullptr);
}

// World point to fractions of the viewport: pixel 640 of 1280 becomes 0.5. The result is not
// clamped, so a point off the screen lies outside 0 to 1. An empty viewport gives 0, 0.
D3DXVECTOR2 CGameManager::ScreenFraction(float x, float y) const
{
    if (m_Viewport.Width == 0 || m_Viewport.Height == 0)
        return D3DXVECTOR2(0.0f, 0.0f);
    float afScreen[2];
    WorldToScreen(afScreen, x, y);
    return D3DXVECTOR2(afScreen[0] / static_cast<float>(m_Viewport.Width),
                       afScreen[1] / static_cast<float>(m_Viewport.Height));
}

void CGameManager::SetFocusCentre(float x, float y)
{
    // Checked here although ScreenFraction checks too: its 0, 0 would pull the focus into the
    // corner, while returning keeps the last centre.
    if (m_Viewport.Width == 0 || m_Viewport.Height == 0)
        return;
    const D3DXVECTOR2 vCentre = ScreenFraction(x, y);
    m_afFocusCentre[0] = vCentre.x;
    m_afFocusCentre[1] = vCentre.y;
}

// In a training that teaches the air strike, the active Drobble nearest the world's origin.
const CPowderGroup* CGameManager::AirStrikeTrainee() const
{
    const CGameLevelData* pLevel = GetCurrentLevelData();
    // Runs on each update, so the cheap tests come before the walk over the groups.
    if (!m_pScene || m_pScene->m_nGameMode != GAME_MODE_TRAINING || !pLevel ||
        pLevel->m_nAbilityUnlock != kAirStrikeTalent)
        return nullptr;
    const CPowderGroup* pNearest = nullptr;
    float fNearest = 0.0f;
    for (int i = 0; i < m_pScene->m_Groups.GetSize(); ++i)
    {
        const CPowderGroup* pGroup = m_pScene->m_Groups[i];
        if (!pGroup)
            continue;
        // Squared distance is enough for a comparison: (3, 4) gives 25 and beats (0, 6) with 36.
        const float d = pGroup->m_vCentre.x * pGroup->m_vCentre.x + pGroup->m_vCentre.y * pGroup->m_vCentre.y;
        // The first group is taken whatever its distance, since fNearest means nothing until then.
        // On a tie the earlier group stays.
        if (!pNearest || d < fNearest)
        {
            pNearest = pGroup;
            fNearest = d;
        }
    }
    return pNearest;
}

// Mixes the current picture with a blurred copy of itself: copy, shrink, blur through pTemp, then
// draw both back over the whole target. fLerp is the share of the blur and fStrength its width
// setting.
void CGameManager::ApplyFocusBlur(float fLerp, float fStrength, const TAlphaCircles* pCircles)
{
    fLerp = std::min(fLerp, 1.0f);
    CBaseEffect* pBlur = GetBlurEffect();
    CBaseRenderTarget* pCopy = GetRenderTarget(GAME_RT_SCENE_COPY);
    CBaseRenderTarget* pSmall = GetRenderTarget(GAME_RT_SMALL_BLUR);
    CBaseRenderTarget* pTemp = GetRenderTarget(GAME_RT_BLUR_TEMP);
    // With no share to mix in, or a piece missing, the picture stays untouched and none of the
    // costly copies are made.
    if (fLerp <= 0.0f || !pBlur || !pCopy || !pSmall || !pTemp)
        return;
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    // The copy has to come first: the last draw writes to the same target the picture came from,
    // and a target cannot be read while it is drawn to.
    CopyRenderTargetToTexture(pCopy->GetColorTexture());
    DownsampleTarget4x4(pBlur, pSmall, pCopy, 0);
    BlurTarget(pBlur, pSmall, pTemp, fStrength, 0, 3.0f, 1.0f, gGameSettings.Detail == 2 ? 1 : 0);
    const bool bCircles = pCircles && pCircles->nCount > 0;
    // Drawn after BlurTarget, so the blur does not smear the circles.
    if (bCircles)
        DrawAlphaCircles(pBlur, pSmall, pCircles);
    // The technique has to match the step above: the alpha variant is for a small target that has
    // had circles drawn.
    pBlur->SetTechniqueByName(bCircles ? "PerPixelBlurAlpha" : "PerPixelBlur");
    pBlur->SetFloat(pBlur->GetParameterByName("g_fLerpAmount"), fLerp);
    pBlur->SetTextureHandle(pBlur->GetParameterByName("g_tex0"), pCopy->GetTexture());
    pBlur->SetTextureHandle(pBlur->GetParameterByName("g_tex1"), pSmall->GetTexture());
    DrawEffectFullScreen(pBlur);
}

// Draws the main scene target to the current target with glow, tape and grading, inside the
// letterbox frame. In the intro it returns before UpdateVCRSwitch, so the tape's switch does not
// advance there either.
void CGameManager::RenderFinalPass()
{
    if (m_nGameState == GAME_STATE_INTRO)
        return;
    UpdateVCRSwitch();
    if (!m_pFullScreenQuad)
    {
        // Made on the main thread at its first use, where the device lives.
        m_pFullScreenQuad = new CRenderObject();
        if (m_pFullScreenQuad)
            m_pFullScreenQuad->LoadEffect("PostProcess.fx");
    }
    CBaseEffect* pEffect = m_pFullScreenQuad ? m_pFullScreenQuad->GetEffect() : nullptr;
    CBaseRenderTarget* pMain = GetRenderTarget(GAME_RT_MAIN_SCENE);
    // Without the effect or the scene target nothing is drawn; the quad is kept, so the effect is
    // not loaded anew each frame.
    if (!pEffect || !pMain)
        return;
    m_pFullScreenQuad->SetTexture(pMain->GetTexture());
    pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), pMain->GetTexture());
    CBaseRenderTarget* pGlow = GetShownGlow();
    // Null is set on purpose when no glow is shown, so the texture of an earlier frame does not
    // stay bound.
    pEffect->SetTextureHandle(pEffect->GetParameterByName("GlowTexture"),
                              pGlow ? pGlow->GetTexture() : nullptr);
    // The default choice; a background video frame or a tape that is off replaces it further down,
    // before the draw.
    pEffect->SetTechniqueByName("FinalPass");
    pEffect->SetTextureHandle(pEffect->GetParameterByName("VCRTexture"), m_pVCRTexture);
    pEffect->SetFloat(pEffect->GetParameterByName("fWhiteAmount"), m_fWhiteAmount);
    // The shader gets at most this share of the tape: an amount of 1 is sent as 0.65.
    pEffect->SetFloat(pEffect->GetParameterByName("fVCRAmount"), m_fVCRAmount * kVCRShare);
    pEffect->SetFloat(pEffect->GetParameterByName("fVCR_FadeOut"), m_fVCRFadeOut);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetState(D3DRS_ZENABLE, FALSE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    const bool bOverlay = m_pGameMenu && m_pGameMenu->IsOverlayActive();
    // Fades out under a menu overlay and back in afterwards. The full way between 0 and 0.5 takes
    // half a unit of m_fFrameStep.
    m_fGradeAmount =
        std::clamp(m_fGradeAmount + (bOverlay ? -m_fFrameStep : m_fFrameStep), 0.0f, kGradeLimit);
    pEffect->SetFloat(pEffect->GetParameterByName("fGradeAmount"), m_fGradeAmount);
    ResetViewport(0);
    // The scene target holds the picture in the same frame of the same size: it is copied, not scaled.
    D3DVIEWPORT9 box{};
    ComputeLetterbox(&box, GetPictureAspect());
    // Starts as the whole texture. The array is handed to the menu first; after that, entries 1
    // and 3 are recomputed below.
    float afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CTextureHandle* pFrame = m_pGameMenu ? m_pGameMenu->GetBackgroundVideoFrame(afUV) : nullptr;
    if (pFrame)
    {
        D3DVIEWPORT9 back{};
        ComputeBackBufferLetterbox(&back, kAspect16x9);
        const float fTop = static_cast<float>(box.Y);
        const float fBottom = static_cast<float>(box.Y + box.Height);
        // Fits the 16:9 video frame to the picture's box. With the box at 0 and 800 high and the
        // 16:9 frame at 40 and 720 high, the offset is -0.05 and the scale 800 / 720, about 1.11.
        // When both are the same, they are 0 and 1.
        afUV[1] = -(static_cast<float>(back.Y) - fTop) / (fBottom - fTop);
        afUV[3] = back.Height > 0 ? (fBottom - fTop) / static_cast<float>(back.Height) : 1.0f;
        const D3DXVECTOR4 vUV(afUV[0], afUV[1], afUV[2], afUV[3]);
        pEffect->SetVector(pEffect->GetParameterByName("GlowCutOutUVParams"), &vUV);
        // The effect takes the video frame through its vignette slot.
        pEffect->SetTextureHandle(pEffect->GetParameterByName("VignetteTexture"), pFrame);
        pEffect->SetTechniqueByName("FinalPass_GlowCutout");
    }
    // The name must be the twin of the technique chosen above, and the amount is the one the
    // shader was given, so both agree on when the tape is off.
    LeaveOutTheTapeWhileItIsOff(pEffect, pFrame ? "FinalPass_GlowCutout_NoTape" : "FinalPass_NoTape",
                                m_fVCRAmount * kVCRShare);
    DrawEffectQuad(pEffect, RectOf(box), PictureTextureRect(box, m_Viewport));
}

// The pass writes its frame with blending, alpha test and depth off: every pixel in it is replaced.
bool CGameManager::FinalPassCoversBackBuffer() const
{
    // Mirrors the early returns of RenderFinalPass and has to be kept in step with them. The quad
    // is first made there, so the answer is false until that pass has run once.
    if (m_nGameState == GAME_STATE_INTRO || !m_pFullScreenQuad || !m_pFullScreenQuad->GetEffect() ||
        !GetRenderTarget(GAME_RT_MAIN_SCENE))
        return false;
    const CGraphicsDevice* graphics = ::GetGraphicsDevice();
    if (!graphics)
        return false;
    const D3DSURFACE_DESC back = graphics->GetBackBufferDesc();
    D3DVIEWPORT9 box{};
    ComputeBackBufferLetterbox(&box, GetPictureAspect());
    // Bars on any side give false: a 16:9 picture on 1280 by 800 starts at Y 40 and leaves rows
    // the pass does not write.
    return box.X == 0 && box.Y == 0 && box.Width == back.Width && box.Height == back.Height;
}

void CGameManager::RenderTitleScreen(float)
{
    ClearRenderTarget(GetRenderTarget(GAME_RT_FRONT_END_BACKGROUND));
    ResetViewport(0);
    D3DVIEWPORT9 frame{};
    ComputeLetterbox(&frame, kAspect16x9);
    // Rating card and logo: only the running clip is drawn, without the loading sign.
    if (!m_bTitlePhase)
    {
        const RECT rect = WinRectOf(frame);
        if (m_pIntroClip)
            m_pIntroClip->Render(&rect, 1.0f);
        return;
    }
    // Without a front end video the time stays 0, which is never past kLoadingDelay, so the
    // loading sign is not drawn.
    const float fVideoTime = m_pFrontEndVideo ? m_pFrontEndVideo->GetTime() : 0.0f;
    // Reaches full strength after 2 seconds of the video.
    const float fade = m_bTitleShown ? std::min(1.0f, fVideoTime * 0.5f) : 1.0f;
    const RECT videoRect = WinRectOf(frame);
    if (m_pFrontEndVideo)
        m_pFrontEndVideo->Render(&videoRect, 1.0f);
    SetViewport(frame);
    // The sign shows only while assets are still loading and the video has run for more than 3
    // seconds, so a quick load never flashes it.
    if (AreAssetsReady() || fVideoTime <= kLoadingDelay || !m_pLoadingTexture ||
        !m_pLoadingTexture->GetTexture())
        return;
    D3DSURFACE_DESC desc{};
    m_pLoadingTexture->GetTexture()->GetLevelDesc(0, &desc);
    const auto w = static_cast<float>(desc.Width);
    const auto h = static_cast<float>(desc.Height);
    const auto W = static_cast<float>(frame.Width);
    const auto H = static_cast<float>(frame.Height);
    const auto X = static_cast<float>(frame.X);
    const auto Y = static_cast<float>(frame.Y);
    // Laid out on a 1280 by 720 page at two thirds of the texture's size, centred on x = 640 with
    // its top at 540, then scaled to the frame. A texture of 300 by 60 in a 1920 by 1080 frame
    // covers x 810 to 1110 and y 810 to 870. Truncation keeps the edges on whole pixels.
    const TScreenRect rect{X + std::trunc((640.0f - w / 3.0f) * W / 1280.0f),
                           Y + std::trunc(540.0f * H / 720.0f),
                           X + std::trunc((640.0f + w / 3.0f) * W / 1280.0f),
                           Y + std::trunc((540.0f + 2.0f * h / 3.0f) * H / 720.0f)};
    // Swings between 0 and 1 about every 1.6 seconds. Squaring it below keeps the sign bright for
    // longer than it is dim: the midpoint 0.5 still gives an alpha of 191.
    const float p = (std::sin(4.0f * m_fTotalTime) + 1.0f) * 0.5f;
    const auto alpha = static_cast<DWORD>(std::trunc((1.0f - p * p) * fade * 255.0f));
    // Alpha goes into the top byte and the colour stays white, so just the opacity pulses.
    DrawTexturePassThrough(m_pLoadingTexture->GetTexture(), 1, &rect, (alpha << 24) | 0x00FFFFFFu,
                           D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void CGameManager::BlurTextureAlpha(CWGraphicsTexture* pTexture, float fRadius)
{
    if (!pTexture)
        return;
    D3DSURFACE_DESC desc{};
    pTexture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    // A texture that cannot be locked is left as it is.
    if (!pTexture->LockRect(0, &locked, nullptr, 0) || !locked.pBits)
        return;
    // Works in place on the locked pixels. The pitch is passed along because a row in memory can
    // be longer than width times pixel size.
    BlurAlphaIntoGreyMask(static_cast<std::uint8_t*>(locked.pBits), static_cast<int>(desc.Width),
                          static_cast<int>(desc.Height), locked.Pitch, fRadius);
    // The lock must be released before the texture can be drawn with again.
    pTexture->UnlockRect(0);
}

// Blurs in two passes, sideways into pIntermediate and then downwards into pDestination, which
// costs far fewer samples than one square blur. It borrows the final pass's effect, so it does
// nothing until RenderFinalPass has made the quad.
void CGameManager::GlowBlur(CBaseRenderTarget* pSource, CBaseRenderTarget* pIntermediate,
                            CBaseRenderTarget* pDestination)
{
    CBaseEffect* pEffect = m_pFullScreenQuad ? m_pFullScreenQuad->GetEffect() : nullptr;
    if (!pEffect || !pSource || !pIntermediate || !pDestination)
        return;
    // Taken from the source and used for both passes, so the blur's step does not depend on the
    // other two targets' sizes.
    const float afSize[2] = {static_cast<float>(pSource->GetWidth()),
                             static_cast<float>(pSource->GetHeight())};
    pEffect->SetFloat2(pEffect->GetParameterByName("ViewportSize"), afSize);
    pEffect->SetFloat(pEffect->GetParameterByName("GlowSpan"), 3.0f);
    // These states stay set after the call; a later draw that needs depth or blending has to
    // switch them on again.
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_ZENABLE, FALSE);
    SetState(D3DRS_ZWRITEENABLE, FALSE);
    SetState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    pEffect->GetParameterByName("FocalCenter");
    pEffect->GetParameterByName("FocalLength");
    pIntermediate->Begin(0);
    pEffect->SetFloat(pEffect->GetParameterByName("GlowSpan"), 4.0f);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), pSource->GetTexture());
    pEffect->SetTechniqueByName("BlurHorizontal");
    DrawEffectFullScreen(pEffect);
    // Ended before the second pass, which reads this target as its texture.
    pIntermediate->End();
    pDestination->Begin(0);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), pIntermediate->GetTexture());
    pEffect->SetTechniqueByName("BlurVertical");
    DrawEffectFullScreen(pEffect);
    pDestination->End();
}

// Clears the colour to transparent black and leaves depth alone. A null target is accepted, so
// callers can pass an empty slot.
void CGameManager::ClearRenderTarget(CBaseRenderTarget* pTarget)
{
    if (!pTarget)
        return;
    pTarget->Begin(0);
    if (CWGraphicsDevice* device = Device())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Begin and End stay paired even when there is no device to clear with.
    pTarget->End();
}
