// The trophy tip the score screens and the stage menu show over a badge, and the gamepad's cursor that
// steps over the badges with X.

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/Scene/SceneSounds.h"

namespace
{

// Shows a tip over a trophy badge and walks a gamepad cursor along the badges of the current menu.
// CursorBadges decides whether the menu has badges to step over and where the cursor rests;
// UpdateTrophyCursor moves the cursor and asks the menu for the info of the badge it reaches;
// DrawTrophyTipAndCursor draws both. m_nTrophyCursor is the shared state: -1 means at rest, other
// values index the badge list.
constexpr int kSoundTip = 182;
constexpr float kTipFadeInSeconds = 0.05f;
constexpr float kTipFadeOutSeconds = 0.1f;
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
constexpr DWORD kTipTextFlags = 0x1400;
constexpr float kTipTextScale = 0.00085f;
constexpr float kTipTextRise = 0.02f;
constexpr int kCursorIcon = 9;
constexpr int kCursorPixelX = 352;
constexpr int kCursorPixelY = 544;
constexpr float kCursorScale = 0.5f;
constexpr float kCursorGlideSeconds = 0.25f;
constexpr float kCursorRestOffset = 0.075f;
constexpr std::uint16_t kPadButtonX = 0x4000;

bool TipShown(const CGUILayer* pTip)
{
    // The top byte of the colour is its alpha, so kTransparentWhite counts as hidden and any tip
    // with some alpha left, even one fading out, as shown.
    return pTip && (pTip->GetColor() >> 24) != 0;
}

} // namespace

void GameMenu::ShowTrophyTip(const D3DXVECTOR3& vPosition, const String& text)
{
    // The layer is made on first use and kept for later tips. If it can't be created, no sound is
    // played and the text stays as it was, and the next call tries again.
    if (!m_pTipLayer)
    {
        m_pTipLayer = CGUILayer::Create();
        if (!m_pTipLayer)
            return;
        m_pTipLayer->SetTexture(m_apTextures[GUITEX_TROPHY_TIP_BACKGROUND]);
    }
    m_pTipLayer->SetTransform(vPosition, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth, kGUIReferenceHeight,
                              0);
    // Starting from zero alpha makes the fade in begin anew even if an earlier tip is still
    // visible.
    m_pTipLayer->SetColor(kTransparentWhite);
    m_pTipLayer->FadeIn(kTipFadeInSeconds);
    PlaySceneSound(kSoundTip, 1.0f, 1.0f);
    m_TipText = text;
}

void GameMenu::FadeOutTrophyTip()
{
    if (m_pTipLayer)
        m_pTipLayer->FadeOut(kTipFadeOutSeconds);
}

const DynArray<CGUILayer*>* GameMenu::CursorBadges(D3DXVECTOR3* pRest) const
{
    // A null result means this menu has no cursor, an empty list that it has one but nothing to
    // step over. pRest is written only for a list with badges, so callers set it beforehand.
    ITrophyBadges* pBadges = AsTrophyBadges(m_pMenu);
    const DynArray<CGUILayer*>* pList = nullptr;
    if (pBadges && m_eState == GMS_SCORE)
        pList = pBadges->GetTrophyBadges();
    else if (pBadges && (m_eState == GMS_STAGES || m_eState == GMS_EVENTS))
    {
        const IStageMenu* pStages = AsStageMenu(m_pMenu);
        pList = pStages && pStages->IsEventMode() ? pBadges->GetTrophyBadges() : nullptr;
    }
    if (!pList || pList->IsEmpty())
        return pList;
    // Beside the list: left of the score screens' first badge, right of the stage menu's last.
    const bool bScore = m_eState == GMS_SCORE;
    const CGUILayer* pEnd = bScore ? (*pList)[0] : (*pList)[pList->GetSize() - 1];
    *pRest = pEnd->m_vPosition;
    // A first badge at x 0.3 puts the resting cursor at 0.225 on the score screen; a last badge
    // there puts it at 0.375 in the stage menu.
    pRest->x += bScore ? -kCursorRestOffset : kCursorRestOffset;
    return pList;
}

void GameMenu::UpdateTrophyCursor()
{
    if (!IsGUIPadInUse())
    {
        // The tip is faded only if the cursor stood on a badge, so a tip raised without the pad is
        // left alone and the fade is not restarted on each update.
        if (m_nTrophyCursor != -1)
            FadeOutTrophyTip();
        m_nTrophyCursor = -1;
    }
    else
    {
        if (!m_pTrophyCursor && (m_pTrophyCursor = CGUILayer::Create()) != nullptr)
        {
            m_pTrophyCursor->SetTexture(gGlobalGameManager ? gGlobalGameManager->GetControlIcon(kCursorIcon)
                                                           : nullptr);
            m_pTrophyCursor->SetPixelCentre(kCursorPixelX, kCursorPixelY, kCursorScale);
            m_pTrophyCursor->SetColor(kOpaqueWhite);
            m_pTrophyCursor->SetMask(m_apTextures[GUITEX_TWO_SMALL_MONITOR_MATTE], m_pFrontRoot);
            m_pTrophyCursor->m_bGamepadOnly = 1;
        }
        D3DXVECTOR3 vRest(0.0f, 0.0f, 0.0f);
        const DynArray<CGUILayer*>* pList = CursorBadges(&vRest);
        const D3DXVECTOR3 vScale(kCursorScale, kCursorScale, kCursorScale);
        if (pList && m_nTrophyCursor == -1 && !pList->IsEmpty() && m_pTrophyCursor)
            m_pTrophyCursor->AnimateTo(vRest, vScale, kCursorGlideSeconds);
        if (m_nTrophyCursor != -1 && pList)
        {
            // The list belongs to the current menu and can be shorter than the one the index was
            // made for; an index past its end sends the cursor back to rest.
            if (m_nTrophyCursor < pList->GetSize())
            {
                D3DXVECTOR3 vOn = (*pList)[m_nTrophyCursor]->m_vPosition;
                if (m_pTrophyCursor)
                    m_pTrophyCursor->AnimateTo(vOn, vScale, kCursorGlideSeconds);
            }
            else
            {
                FadeOutTrophyTip();
                m_nTrophyCursor = -1;
            }
        }
        else if (!pList && m_pTipLayer && !m_pTipLayer->m_bFading && !m_pTipLayer->m_bAnimating)
            FadeOutTrophyTip();
        const bool bX = gGlobalGameManager && (gGlobalGameManager->m_MergedPad.wPressed & kPadButtonX);
        if (pList && bX && m_pMenu)
        {
            // The old tip is faded before the index moves. With three badges, repeated presses
            // give 0, 1, 2 and then -1, which leaves the tip faded. On an empty list the index
            // goes from -1 to 0, fails the size test and returns to -1.
            FadeOutTrophyTip();
            if (m_nTrophyCursor == -1 && !pList->IsEmpty())
            {
                m_nTrophyCursor = 0;
                m_pMenu->ShowTrophyInfo(0);
            }
            else if (++m_nTrophyCursor < pList->GetSize())
                m_pMenu->ShowTrophyInfo(m_nTrophyCursor);
            else
                m_nTrophyCursor = -1;
        }
    }
    if (m_pTrophyCursor)
        m_pTrophyCursor->Update();
}

void GameMenu::DrawTrophyTipAndCursor()
{
    // The tip depends only on its own alpha, not on the pad, so it is also drawn when the cursor
    // below is not.
    if (TipShown(m_pTipLayer))
    {
        m_pTipLayer->Render(1.0f);
        if (m_pSmallText)
        {
            m_pSmallText->SetFlags(kTipTextFlags);
            m_pSmallText->m_fScale = kTipTextScale;
            // The text takes the tip layer's present draw colour, so the two fade together.
            m_pSmallText->SetColor(m_pTipLayer->GetDrawColor());
            m_pSmallText->SetText(m_TipText);
            D3DXVECTOR3 vText = m_pTipLayer->m_vPosition;
            vText.y += kTipTextRise;
            m_pSmallText->SetPosition(vText, nullptr);
            m_pSmallText->Draw();
        }
    }
    D3DXVECTOR3 vRest(0.0f, 0.0f, 0.0f);
    const DynArray<CGUILayer*>* pList = CursorBadges(&vRest);
    if (!IsGUIPadInUse() || !m_pTrophyCursor || !pList || pList->IsEmpty())
        return;
    // The cursor takes the menus' alpha and so fades in and out with them during a transition.
    m_pTrophyCursor->SetAlphaRecursive(m_fGUIAlpha);
    m_pTrophyCursor->Render(1.0f);
}
