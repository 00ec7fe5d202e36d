// Drawing the score boards: the combo digits, the bonus bar, the stars and the ticker.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kStuntIconSpriteKind = 9;
constexpr float kTextDepth = -4.0f;
constexpr std::uint32_t kDigitsColor = 0xBE56B1FE;
constexpr std::uint32_t kBarDrawColor = 0xFF7D0000;
constexpr float kBlinkRate = 6.6666665f;
constexpr int kBlinkSteps = 11;
constexpr float kTickerWidth = 200.0f;

CWGraphicsDevice* Device()
{
    return gGlobalGameManager ? gGlobalGameManager->GetGraphicsDevice() : nullptr;
}

void SetState(D3DRENDERSTATETYPE eState, DWORD dwValue)
{
    if (CWGraphicsDevice* pDevice = Device())
        pDevice->SetRenderState(eState, dwValue);
}

void SetFloat(CBaseEffect* pEffect, const char* pszName, float fValue)
{
    if (pEffect)
        pEffect->SetFloat(pEffect->GetParameterByName(pszName), fValue);
}

void SetTechnique(CBaseEffect* pEffect, const char* pszName)
{
    if (pEffect)
        pEffect->SetTechniqueByName(pszName);
}

void Place(CTextObject& text, const TBoardGeometry& board, const D3DXVECTOR2& vAt)
{
    const D3DXVECTOR3 vAxis(board.vAxisX.x, board.vAxisX.y, 0.0f);
    text.SetPosition(D3DXVECTOR3(vAt.x, vAt.y, kTextDepth), &vAxis);
}

// A ticker text faded out entirely (the glow's, until the level intro has run) would only cost its
// round trip through the shared text target; it is laid out all the same, as the board's next drawing
// sizes it by its box.
void DrawUnlessTransparent(CTextObject& text, float fAlpha)
{
    if (fAlpha > 0.0f)
        text.Draw();
    else
        text.LayOutText();
}

// The combo whose digits the board shows: the running one, or after the event's end the last finished.
const CScoreCombo* ShownCombo(const CGameScene& scene, bool bEnded)
{
    if (!bEnded)
        return scene.m_pStuntTracker;
    return scene.m_FinishedCombos.IsEmpty() ? nullptr
                                            : scene.m_FinishedCombos[scene.m_FinishedCombos.GetSize() - 1];
}
} // namespace

void CScoreBoard::RenderComboBar(float fAlpha)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !m_pTicker)
        return;
    const CGameScene& scene = *pScene;
    const float fBrightness = gGlobalGameManager ? gGlobalGameManager->m_fSceneBrightness : 1.0f;
    const float A = fBrightness * fAlpha;
    CBaseEffect* E = m_pTicker->GetEffect();
    if (E)
    {
        E->SetTextureHandle(E->GetParameterByName("MaskTexture"), m_pMaskTexture);
        // Without a mask every texel would read as off the boards: nothing is cut then.
        if (!m_bPlainOverlay)
            SetFloat(E, "MaskMin", A == 1.0f && m_pMaskTexture ? 0.5f : 0.0f);
        E->SetVector(E->GetParameterByName("ScaleColor"), &scene.m_vScaleColor);
    }
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_ZENABLE, TRUE);
    SetState(D3DRS_ZWRITEENABLE, FALSE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);

    const bool bEnded = scene.m_fEventEndTime < FLT_MAX;
    const bool bComboShown = (scene.m_pStuntTracker && scene.m_pStuntTracker->m_bComboActive) ||
                             (bEnded && !scene.m_FinishedCombos.IsEmpty());
    const TBoardGeometry& stunts = m_aBoards[kBoardStunts];
    if (bComboShown && m_pComboDigits)
    {
        if (!m_bPlainOverlay)
            SetTechnique(E, "ComboBar");
        const CScoreCombo* pCombo = ShownCombo(scene, bEnded);
        int n = 0;
        if (pCombo && !bEnded)
            n = pCombo->GetMultiplier() -
                (scene.m_pSprites ? scene.m_pSprites->CountOfKind(kStuntIconSpriteKind) : 0);
        else if (pCombo)
            n = pCombo->GetMultiplier();
        char szDigits[16] = "";
        if (scene.m_nGameMode == GAME_MODE_COMBO_RUSH)
            std::snprintf(szDigits, sizeof(szDigits), n < 10 ? "x%u" : "%u", static_cast<unsigned>(n));
        m_pComboDigits->SetText(String(szDigits));
        SetFloat(E, "AlphaScale", A);
        float fScale = 0.009f - 0.001f * static_cast<float>(std::strlen(szDigits));
        if (pCombo)
            fScale += 0.00002f * pCombo->m_fDisplaySize;
        m_pComboDigits->m_fScale = fScale * stunts.fHalfWidth * 0.9f;
        m_pComboDigits->m_fStretchX = 0.9f;
        m_pComboDigits->SetColor(kDigitsColor);
        Place(*m_pComboDigits, stunts, stunts.vCentre);
        // The board effect's first technique; the plain overlay's first one draws on the screen, not
        // on the level, so the digits take its board text technique of the same name.
        SetTechnique(E, "DefaultTechnique");
        if (n != 0)
            m_pComboDigits->Draw();
    }

    // As specified the glow pass (alpha below 1) draws the bar at full strength.
    const float f = fAlpha < 0.999999f ? 1.0f : fAlpha;
    float A2 = fBrightness * f;
    const CGameTimer& awesome = gGameTimers[kTimerComboBar];
    if (awesome.IsStarted())
    {
        const int k = static_cast<int>(awesome.GetElapsedTime() * kBlinkRate);
        if (k < kBlinkSteps && (k % 2) == 1)
            A2 = 0.0f;
    }
    SetFloat(E, "fBarValue", m_fBarValue);
    SetFloat(E, "AlphaScale", A2);
    SetTechnique(E, "BonusBar");
    m_fLastBarAlpha = A2;
    const TBoardGeometry& stars = m_aBoards[kBoardStars];
    if (m_pStarsBar)
    {
        m_pStarsBar->SetTextRect(
            RECT{0, 0, static_cast<LONG>(stars.fHalfWidth), static_cast<LONG>(stars.fHalfHeight)});
        m_pStarsBar->m_fScale = 0.5f;
        Place(*m_pStarsBar, stars, stars.vCentre);
        m_pStarsBar->SetColor(kBarDrawColor);
        m_pStarsBar->Draw();
    }

    SetTechnique(E, "Points");
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (CTextObject* pStar : m_apStars)
    {
        if (pStar)
            pStar->Draw();
    }

    const float fTickerScale = m_pTicker->m_fScale;
    const float fTextOutScale = m_pTextOut ? m_pTextOut->m_fScale : 0.0f;
    for (CTextObject* pText : {m_pTicker, m_pTextOut})
    {
        if (!pText)
            continue;
        const float fWidth = std::max(
            static_cast<float>(pText->GetTextRect().right - pText->GetTextRect().left), kTickerWidth);
        pText->m_fScale *= kTickerWidth / fWidth * 0.95f;
        pText->m_fStretchX = 0.9f;
    }
    SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const TBoardGeometry& total = m_aBoards[kBoardTotalScore];
    if (m_abTransition[kTickerQueue] && m_pTextOut)
    {
        const float s = m_afTransitionTimer[kTickerQueue] * 5.0f;
        const float d = m_afScrollDirection[kTickerQueue];
        Place(*m_pTicker, total, total.vCentre + total.vAxisX * (s * d * total.fHalfWidth));
        Place(*m_pTextOut, total, total.vCentre - total.vAxisX * ((1.0f - s) * d * total.fHalfWidth));
        if (!m_bPlainOverlay)
            SetTechnique(E, "HBlur");
        SetFloat(E, "AlphaScale", fAlpha);
        DrawUnlessTransparent(*m_pTicker, fAlpha);
        DrawUnlessTransparent(*m_pTextOut, fAlpha);
    }
    else
    {
        SetFloat(E, "AlphaScale", fAlpha);
        SetTechnique(E, "DefaultTechnique");
        Place(*m_pTicker, total, total.vCentre);
        DrawUnlessTransparent(*m_pTicker, fAlpha);
    }
    m_pTicker->m_fScale = fTickerScale;
    if (m_pTextOut)
        m_pTextOut->m_fScale = fTextOutScale;
    // The effect is shared by name: texts drawn with it later expect its first technique.
    if (E)
        E->SetTechnique(E->GetTechnique(0));
}

void CScoreBoard::RenderGlowBar()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const float fDuration = pScene && pScene->m_pLevelIntro ? pScene->m_pLevelIntro->m_fDuration : 0.0f;
    const float e = gGameTimers[kTimerLevelIntro].GetElapsedTime();
    RenderComboBar(std::min(std::max(e - fDuration, 0.0f), 0.5f));
}
