// The DrobbleTV panel in the lower right corner of the stage, event and score screens: an animated TV
// icon that opens the clip browser when clicked (or with the pad's Y), a caption, and a four-row mini
// leaderboard of the current event around the player's own row. The summary tip pictures' values are
// here too.

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/MiniLeaderboard.h"
#include "powder/Scene/SceneSounds.h"

#include <cmath>
#include <cstring>

namespace
{

// The panel's bounds in reference pixels, edges included. The pointer is tested against them
// directly; the highlight frame needs them converted to the viewport.
constexpr int kPanelLeft = 850;
constexpr int kPanelRight = 1145;
constexpr int kPanelTop = 570;
constexpr int kPanelBottom = 660;
constexpr D3DCOLOR kFramePressed = 0xFFFF7F00u;
constexpr D3DCOLOR kFrameHover = 0xFF7F7F7Fu;
constexpr float kFrameCorner = 20.0f;
constexpr int kSoundHover = 184;
constexpr int kSoundClick = 185;
constexpr std::uint16_t kPadButtonY = 0x8000;
constexpr int kPanelControlIcon = 10;
constexpr D3DCOLOR kOrange = 0xF57227u;
constexpr D3DCOLOR kBeige = 0xE6D2C8u;
constexpr D3DCOLOR kOwnRow = 0xB0C6FFu;
constexpr D3DCOLOR kOwnRowDimmed = 0x2D23EBu;
constexpr D3DCOLOR kOtherRow = 0x696969u;
// Rows run downwards from here: four of them stand at -0.42, -0.48, -0.54 and -0.60.
constexpr float kRowsTop = -0.42f;
constexpr float kRowStep = -0.06f;

D3DCOLOR WithAlpha(D3DCOLOR rgb, float fAlpha)
{
    // The clamp keeps the product within one byte; the fraction is cut, so 0.5 gives 127.
    const int nAlpha = static_cast<int>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
    return (rgb & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(nAlpha) << 24);
}

int IsSignedIn()
{
    // A missing user manager counts as signed out.
    const IUserManager* pUsers = GetUserManager();
    return pUsers && pUsers->IsSignedIn();
}

// Holds at a marker: the clip stopped at one of its markers.
bool HoldsAtMarker(const CGUILayer* pLayer)
{
    // A halt with a negative marker is not a rest, so it does not start the rest timers.
    return pLayer->m_bHalted && pLayer->m_nMarker >= 0;
}

} // namespace

int GameMenu::GetTipValue(int nSlot) const
{
    constexpr int kTipSlots = 5;
    if (nSlot < 0 || nSlot >= kTipSlots)
        return 0;
    // Relies on the five tip textures standing together in EGUITexture: slot 2 gives
    // GUITEX_TIP_AS. The result 0 can mean "no picture" because index 0 is the blue strip, which
    // is no tip.
    const int nTexture = GUITEX_TIP_STAR + nSlot;
    return m_apTextures[nTexture] ? nTexture : 0;
}

void GameMenu::PrepareDrobbleTVPanel()
{
    m_LeaderboardReader.Reset(0);
    m_bRowsShown = m_bPanelPressed = m_bPanelClicked = m_bPanelHover = 0;
    // Both layers are made once and kept for later calls. The markers are added only here, since
    // adding them on each call would pile up duplicates.
    if (!m_pPanelIcon && (m_pPanelIcon = CGUILayer::Create()))
    {
        m_pPanelIcon->SetVideo(String("EventsMenu/Drobble_TV_Icon.BIK"));
        m_pPanelIcon->SetPixelCentre(1000, 600, 1.0f);
        m_pPanelIcon->SetColor(0xFFFFFFFFu);
        // The markers get the indices 0, 1 and 2 in this order, and AnimatePanelIcon starts its
        // two segments by index 0 and 1.
        for (unsigned nFrame : {0u, 90u, 118u})
            m_pPanelIcon->AddVideoMarker(nFrame, 0);
    }
    if (!m_pPanelButton && (m_pPanelButton = CGUILayer::Create()))
    {
        if (gGlobalGameManager)
            m_pPanelButton->SetTexture(gGlobalGameManager->GetControlIcon(kPanelControlIcon));
        m_pPanelButton->SetPixelCentre(1123, 639, 0.5f);
        m_pPanelButton->SetColor(0xFFFFFFFFu);
        m_pPanelButton->m_bGamepadOnly = 1;
    }
    if (m_pPanelIcon)
    {
        // A kept icon is rewound too, and the rest timers are reset below, so the panel does not
        // resume an earlier rest.
        m_pPanelIcon->StopVideo(0);
        m_pPanelIcon->PlayVideoSegment(0, 0);
    }
    ResetAt(gGameTimers, kTimerPauseMenu);
    ResetAt(gGameTimers, kTimerShowOffMenu);
}

void GameMenu::UpdateDrobbleTVPanel()
{
    // Cleared before the early return, so a click lasts for one update and does not survive into a
    // transition.
    m_bPanelClicked = 0;
    CGameManager* pManager = gGlobalGameManager;
    if (m_bTransition || !pManager)
        return;
    const LBInfo board =
        FindLeaderboardInfo(pManager->m_nCurrentTheme, pManager->m_nCurrentStage, pManager->m_nCurrentEvent);
    m_bBoardAvailable = board.nId != -1 ? 1 : 0;
    if (m_bBoardAvailable)
    {
        m_LeaderboardReader.SetEventBoard(pManager->m_nCurrentTheme, pManager->m_nCurrentStage,
                                          pManager->m_nCurrentEvent);
        m_LeaderboardReader.SetFilter(kReaderFilterFriends);
        // A training event counts as having no board even when one was found. The cleared flag
        // turns off hover, clicks and rows.
        const CGameLevelData* pEvent = pManager->GetCurrentLevelData();
        if (pEvent && pEvent->m_nTargetType == CGameLevelData::kTrainingType)
            m_bBoardAvailable = 0;
    }
    // The panel's page is the first one.
    if (m_LeaderboardReader.NeedsRead() && !m_LeaderboardReader.IsWindowRequested())
        m_LeaderboardReader.RequestWindow(1);

    const int bWasHover = m_bPanelHover;
    m_bPanelHover = 0;
    // Dropped as soon as the button is up, wherever the pointer is, so the pressed frame needs a
    // press that began on the panel.
    if (!pManager->m_abMouseButtons[0])
        m_bPanelPressed = 0;
    // While a read is running or there is no board, the panel takes neither hover nor click, and
    // the else branch holds the icon at its first segment.
    if (m_LeaderboardReader.IsIdle() && m_bBoardAvailable)
    {
        if (m_pPanelIcon)
            AnimatePanelIcon(*m_pPanelIcon);
        float x = 0.0f;
        float y = 0.0f;
        GetGUIPointerReference(&x, &y);
        if (x >= kPanelLeft && x <= kPanelRight && y >= kPanelTop && y <= kPanelBottom)
        {
            m_bPanelHover = 1;
            if (!bWasHover)
                PlaySceneSound(kSoundHover, 1.0f, 1.0f);
            if (m_pMenu)
            {
                const D3DVIEWPORT9& vp = pManager->m_Viewport;
                // Scales reference pixels to the viewport and adds its origin: with a viewport
                // twice the reference width at X 0, 850 becomes 1700.
                const auto toPixelsX = [&vp](int px)
                { return static_cast<float>(px) * static_cast<float>(vp.Width) / kGUIReferenceWidth + vp.X; };
                const auto toPixelsY = [&vp](int py) {
                    return static_cast<float>(py) * static_cast<float>(vp.Height) / kGUIReferenceHeight +
                           vp.Y;
                };
                const float afMin[2] = {toPixelsX(kPanelLeft), toPixelsY(kPanelTop)};
                const float afMax[2] = {toPixelsX(kPanelRight), toPixelsY(kPanelBottom)};
                // A new press is recorded only further down, so the frame changes colour one
                // update later.
                const bool bHeld = pManager->m_abMouseButtons[0] && m_bPanelPressed;
                m_pMenu->SetHighlight(afMin, afMax, bHeld ? kFramePressed : kFrameHover, kFrameCorner);
            }
            if (pManager->IsMouseButtonPressed(0))
                m_bPanelPressed = 1;
            if (pManager->IsMouseButtonReleased(0))
            {
                m_bPanelClicked = 1;
                PlaySceneSound(kSoundClick, 1.0f, 1.0f);
            }
        }
        // The pad needs no hover: Y counts wherever the pointer is.
        if (pManager->m_bPadInputMode && (pManager->m_MergedPad.wPressed & kPadButtonY))
        {
            m_bPanelClicked = 1;
            PlaySceneSound(kSoundClick, 1.0f, 1.0f);
        }
    }
    else if (m_pPanelIcon)
        m_pPanelIcon->PlayVideoSegment(0, 0);
    if (m_pPanelIcon)
        m_pPanelIcon->Update();
    if (m_pPanelButton)
        m_pPanelButton->Update();
}

// Frames 90 to 118 after 0.5 to 3.5 s of rest, frames 0 to 90 after 4 to 8 s.
void GameMenu::AnimatePanelIcon(CGUILayer& icon)
{
    // Marker 0 is the start and not a rest, so the clip is sent on at once towards the marker at
    // frame 90.
    if (icon.m_bHalted && icon.m_nMarker == 0)
    {
        icon.PlayVideoSegment(0, 0);
        icon.PlayToNextMarker(0);
    }
    if (!HoldsAtMarker(&icon))
        return;
    // Both rests start at the first hold and run side by side. A random value of 0.5 gives 2 s for
    // the short one and 6 s for the long one.
    CGameTimer& shortRest = gGameTimers[kTimerPauseMenu];
    CGameTimer& longRest = gGameTimers[kTimerShowOffMenu];
    if (!shortRest.IsStarted())
        shortRest.Start(3.0f * DCR_GetRandomUnit() + 0.5f, 1);
    if (!longRest.IsStarted())
        longRest.Start((DCR_GetRandomUnit() + 1.0f) * 4.0f, 1);
    // The long rest is tested first, so the full clip wins when both have expired, and it resets
    // both. The short one resets only itself, so the long rest keeps counting across several short
    // plays.
    if (longRest.IsExpired())
    {
        icon.PlayVideoSegment(0, 0);
        icon.PlayToNextMarker(0);
        shortRest.Reset();
        longRest.Reset();
    }
    else if (shortRest.IsExpired())
    {
        icon.PlayVideoSegment(1, 0);
        icon.PlayToNextMarker(0);
        shortRest.Reset();
    }
}

void GameMenu::DrawDrobbleTVPanel(float fAlpha)
{
    // The message box fade is 1 while the box is closed, so the panel fades out as a box opens
    // over it.
    const float fFade = m_fMessageBoxFade * m_fGUIAlpha;
    if (m_pLabelText && (m_bPanelHover || fAlpha == 1.0f))
    {
        const D3DCOLOR dwColor =
            m_bPanelHover ? WithAlpha(kOrange, fFade * fAlpha) : WithAlpha(kBeige, fFade);
        DrawMenuTextAt(*m_pLabelText, String("Watch the best shows\r\non Drobble TV"), m_fFrontX + 0.65f,
                       -0.767f, 0x1200, 0.0006f, dwColor);
    }
    // A pass with a lower alpha draws only the caption, and only under the pointer; the icon and
    // button belong to the full pass.
    if (fAlpha != 1.0f)
        return;
    if (m_pPanelIcon)
    {
        m_pPanelIcon->SetPixelCentre(1100, 620, 1.0f);
        m_pPanelIcon->SetAlphaRecursive(fFade);
        m_pPanelIcon->Render(1.0f);
    }
    if (m_pPanelButton)
    {
        m_pPanelButton->SetPixelCentre(1123, 639, 0.5f);
        m_pPanelButton->SetAlphaRecursive(fFade);
        m_pPanelButton->Render(1.0f);
    }
}

void GameMenu::DrawMiniLeaderboard(float fAlpha)
{
    // Each early return below leaves this at 0. The icon and caption are drawn only past those
    // returns, so a message replaces the whole panel.
    m_bRowsShown = 0;
    if (!m_pLabelText)
        return;
    CTextObject& text = *m_pLabelText;
    const float x0 = m_fFrontX;
    const float F = m_fGUIAlpha * m_fMessageBoxFade;
    const D3DCOLOR dwOrange = WithAlpha(kOrange, F * fAlpha);
    const bool bTopList = m_LeaderboardReader.GetWantedFilter() == kReaderFilterWorld;
    const auto message = [&](const char* pszText)
    { DrawMenuTextAt(text, String(pszText), x0 + 0.46f, -0.51f, 0x1400, 0.0007f, dwOrange); };
    if (!IsSignedIn())
        return message("Please sign in or renew connection\r\nto use Drobble TV");
    if (!m_bBoardAvailable)
        return message("Leaderboards are not available\r\nfor training events");
    if (!m_LeaderboardReader.IsIdle())
    {
        // t runs from 0 to 3 every 1.5 s, one more dot each half second: at 10.7 s it is 0.4 (one
        // dot), at 11.2 s 1.4 (two), at 11.7 s 2.4 (three).
        const float t = 2.0f * std::fmod(GameClockNow(), 1.5f);
        return message(t < 1.0f   ? "Retrieving leaderboard\r\nInformation\r\n."
                       : t < 2.0f ? "Retrieving leaderboard\r\nInformation\r\n.."
                                  : "Retrieving leaderboard\r\nInformation\r\n...");
    }
    m_bRowsShown = 1;
    DrawMenuTextAt(text, LocalizedMenuText(LS_FRIENDS), x0 + 0.125f, -0.28f, 0x1100, 0.0007f, dwOrange);
    if (!bTopList)
    {
        DrawMenuTextAt(text, LocalizedMenuText(LS_OVERALL_RANK), x0 + 0.8f, -0.28f, 0x1200, 0.0007f,
                       dwOrange);
        // Must be read before the next draw, because it measures the heading just drawn. The rank
        // goes below it: a height of 0.05 puts the number at -0.4455.
        const float g = DrawnMenuTextSize(text).y;
        String rank;
        // A negative rank is shown as 0; cast directly to unsigned it would become a huge number.
        rank.SetNumberWithCommas(static_cast<std::uint32_t>(std::max(0, m_LeaderboardReader.GetMyRank())));
        DrawMenuTextAt(text, rank, x0 + 0.72f, -0.345f - g - 0.0505f, 0x1400, 0.0008f,
                       WithAlpha(kBeige, F * fAlpha));
    }
    DrawDrobbleTVPanel(fAlpha);

    const TMiniRowWindow window =
        MiniRowWindow(m_LeaderboardReader.GetMyRow(), m_LeaderboardReader.GetRowCount(), bTopList);
    float y = kRowsTop;
    // nEnd is exclusive. y starts at the top whatever nStart is, while the printed position is the
    // row's place in the list: row 7 shows as 8.
    for (int i = window.nStart; i < window.nEnd; ++i, y += kRowStep)
    {
        const TLeaderboardRow& row = m_LeaderboardReader.GetRow(i);
        const bool bOwn = i == window.nOwnRow;
        // In a pass with a lower alpha only the own row is visible, in its second colour; the
        // others get colour 0, which is fully transparent.
        D3DCOLOR dwColor = bOwn ? WithAlpha(fAlpha < 1.0f ? kOwnRowDimmed : kOwnRow, F)
                                : (fAlpha < 1.0f ? 0u : WithAlpha(kOtherRow, F));
        String value;
        value.Format("%d", i + 1);
        DrawMenuTextAt(text, value, x0 + 0.135f, y, 0x1400, 0.0006f, dwColor);
        // The name is fitted at the same 0.0006 scale it is drawn with; the two must change
        // together.
        DrawMenuTextAt(text, FitMiniRowName(text, row.szName, 0.0006f), x0 + 0.18f, y, 0x1100, 0.0006f,
                       dwColor);
        value.SetNumberWithCommas(static_cast<std::uint32_t>(row.nScore));
        DrawMenuTextAt(text, value, x0 + 0.55f, y, 0x1200, 0.0006f, dwColor);
    }
}
