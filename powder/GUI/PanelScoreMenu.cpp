/*
 * Shared running of the score screens that have a panel clip, a side clip and a move reveal. Open
 * resets the timers, builds the layers and asks the subclass for its own parts and its layout.
 * Update then follows the kTimerScoreMenu4 clock: panel at 0.5 s, side clip at 1.0 s, which also
 * sets the reveal for 2.0 s, and the stars once the reveal is done. Subclasses draw their numbers
 * and captions through DrawValue and DrawLabel.
 */
#include "powder/GUI/PanelScoreMenu.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"

#include <algorithm>

namespace
{

constexpr float kValueScale = 0.00054f;
constexpr float kLabelScale = 0.00073f;
constexpr float kLabelAlpha = 0.8f;
constexpr float kDimmedAlpha = 0.6f;
constexpr float kFullFade = 0.999999f;
constexpr int kColorValue = 14;
constexpr int kColorDimmed = kGUIColorWarning;

// Rewinds the clip and lets it run to marker 0, which Open puts at frame 35; a layer that could
// not be created is passed over.
void PlayFromStartToFirstMarker(CGUILayer* pLayer)
{
    if (!pLayer)
        return;
    pLayer->Show();
    pLayer->PlayVideo(0, 0);
    pLayer->SetVideoSegmentEnd(0, 0);
}

} // namespace

String NumberWithCommas(std::uint64_t nValue)
{
    String text;
    text.SetNumberWithCommas(nValue);
    return text;
}

void CPanelScoreMenu::Open()
{
    for (int nTimer : {kTimerScoreMenu4, kTimerScoreMenuAnimation1, kTimerScoreMenuAnimation2})
        ResetAt(gGameTimers, nTimer);
    CBaseScoreMenu::Open();
    CreateMoveRevealLayers();
    CreateStars();
    CreateTrophyRow();
    ShowScreenLayers();
    m_pPanelLayer = m_pSideLayer = nullptr;
    // Both layer pointers are null at this point, and Layout is asked afterwards, so it may depend
    // on what the subclass sets up here.
    OpenOwnParts();
    const TScorePanelLayout layout = Layout();
    m_pPanelLayer = CreateClipLayer(layout.pszPanelClip, layout.nPanelX, layout.nPanelY);
    m_pSideLayer = CreateClipLayer(layout.pszSideClip, layout.nSideX, layout.nSideY);
    // The panel's segments end at these frames.
    for (unsigned nFrame : {35u, 59u, 80u})
    {
        if (m_pPanelLayer)
            m_pPanelLayer->AddVideoMarker(nFrame, 0);
        if (m_pSideLayer)
            m_pSideLayer->AddVideoMarker(nFrame, 0);
    }
    // The reveal's companions pulse with its slots and icons.
    m_pSlotFrameLayer = m_pPanelLayer;
    m_pIconFrameLayer = m_pSideLayer;
    PlaceStars();
    Hide();
}

int CPanelScoreMenu::Update()
{
    CGameTimer& clock = gGameTimers[kTimerScoreMenu4];
    if (!clock.IsStarted())
    {
        clock.Start(0.0f, 1);
        clock.UpdateElapsed();
    }
    const float t = clock.GetElapsedTime();
    // The stars wait for the reveal to finish, and the maximum keeps them from starting ahead of
    // it. A reveal that ends at 4.5 s gives 4.7; with nothing to reveal at 1.1 s and a reveal time
    // of 2.0, they start at 2.0.
    if (!UpdateMoveReveal() && m_fStarStart == kScoreTimeUnset)
        m_fStarStart = std::max(t + kStarsAfterReveal, m_fRevealStart);
    UpdateStarsAndTrophies();
    if (clock.HasPassed(kPanelTime))
    {
        PlayScoreWhoosh(1.0f);
        PlayFromStartToFirstMarker(m_pPanelLayer);
    }
    if (clock.HasPassed(kSideTime))
    {
        PlayScoreWhoosh(1.2f);
        PlayFromStartToFirstMarker(m_pSideLayer);
        // The reveal gets its start time here, with the side clip, one second before it is due.
        m_fRevealStart = kRevealTime;
    }
    PlaceStars();
    return CBaseScoreMenu::Update();
}

void CPanelScoreMenu::PlaceStars()
{
    const int nStarY = Layout().nStarY;
    for (int i = 0; i < kScoreStarCount; ++i)
    {
        if (m_pStarLayers[i])
            m_pStarLayers[i]->SetPixelCentre(kStarX[i], nStarY, 1.0f);
    }
}

float CPanelScoreMenu::DrawValue(const String& what, int px, int py, float fAlpha, float fScaleFactor,
                                 DWORD dwFlags) const
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenuText)
        return 0.0f;
    const float a = m_fFadeAlpha;
    // The fade argument just picks the dimmed or the full colour; the transparency comes from
    // m_fFadeAlpha. At a fade of 0.5 a dimmed value is drawn with 0.3 and a full one with 0.5.
    const D3DCOLOR dwColor =
        fAlpha < kFullFade ? FadedMenuColor(kColorDimmed, kDimmedAlpha * a) : FadedMenuColor(kColorValue, a);
    return DrawMenuTextAtPixel(*pMenu->m_pMenuText, what, px, py, dwFlags, kValueScale * fScaleFactor,
                               dwColor);
}

float CPanelScoreMenu::DrawLabel(const String& what, int px, int py, float fAlpha, float fScaleFactor,
                                 DWORD dwFlags) const
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pLabelText)
        return 0.0f;
    const float a = m_fFadeAlpha;
    const D3DCOLOR dwColor = fAlpha < kFullFade ? FadedMenuColor(kColorDimmed, kDimmedAlpha * a)
                                                : FadedMenuColor(kGUIColorCounter, kLabelAlpha * a);
    return DrawMenuTextAtPixel(*pMenu->m_pLabelText, what, px, py, dwFlags, kLabelScale * fScaleFactor,
                               dwColor);
}

// Null when there is no manager, no profile or no current record, so callers have to check the
// result.
const CUserLevelPerformance* CPanelScoreMenu::RunRecord()
{
    IUserInformation* pProfile = gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
    return pProfile ? pProfile->GetCurrentLevelRecord() : nullptr;
}
