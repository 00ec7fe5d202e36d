/*
 * Runs the world choice: three cards side by side, each with a highlight, star and trophy counters
 * and a banner. Open refreshes the progress and builds the layers; Update then drives one clock
 * that times the entrance, highlights and idle moves, passes the selection to the manager and ends
 * in TakeInput, while Render draws the counters. A newly opened world waits in
 * m_nPendingUnlockTheme: its card keeps the closed look and input is held until HoldForUnlock
 * starts the unlock clip.
 */
#include "powder/GUI/ThemeMenu.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserPerformanceRecords.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuClip.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kSoundBannerSlide = 19;
constexpr int kSoundToStages = 158;
constexpr int kSoundToMainMenu = 160;
constexpr int kSoundCardsIn = 196;
constexpr int kSoundThemeOpened = 208;
// The world clips' markers: the first card has only the idle move, the others the unlock and the
// open look too.
constexpr unsigned kFirstCardMarkers[] = {50, 80};
// The kSegment constants are positions in these tables, and a segment runs to the next marker: the
// unlock goes from frame 80 to 190, the open look from 200 to 250 and the open idle move from 250
// to 280.
constexpr unsigned kCardMarkers[] = {50, 80, 190, 200, 250, 280};
constexpr unsigned kSegmentIdle = 0;
constexpr unsigned kSegmentUnlock = 1;
constexpr unsigned kSegmentOpenLook = 3;
constexpr unsigned kSegmentOpenIdle = 4;
constexpr float kCardSpacing = 0.4f;
constexpr float kBannerY = -0.6f;
constexpr float kBannerAside = 0.95f;
constexpr float kBannerScale = 1.2f;
constexpr float kWideWidth = 1920.0f;
constexpr float kWideHeight = 1080.0f;
constexpr float kCardsIn = 0.05f;
constexpr float kIconsIn = 0.2f;
constexpr float kIdleMovesFrom = 0.5f;
constexpr float kHighlightsFrom = 1.0f;
constexpr int kIdleTimers[CThemeMenu::kThemeCards] = {kTimerScoreMenuAnimation1, kTimerScoreMenuAnimation2,
                                                      kTimerScoreMenuAnimation3};
constexpr EGUIClip kWorldClips[CThemeMenu::kThemeCards] = {
    GUICLIP_WORLD_TALENT_IS_BORN, GUICLIP_WORLD_STUNT_PARTY, GUICLIP_WORLD_PROFESSIONALS};
constexpr EGUIClip kBannerClips[CThemeMenu::kThemeCards] = {GUICLIP_WORLD_BANNER_1, GUICLIP_WORLD_BANNER_2,
                                                            GUICLIP_WORLD_BANNER_3};

CGameManager* Manager()
{
    return gGlobalGameManager;
}

// The steps after opening are measured on this one timer: cards at 0.05 s, icons at 0.2 s, idle
// moves after 0.5 s, highlights and counters after 1 s.
CGameTimer& Clock()
{
    return gGameTimers[kTimerMenuTransitionThemes];
}

float CardX(int i)
{
    return static_cast<float>(i - 1) * kCardSpacing;
}

void Place(CGUILayer& layer, float x, float y, float fScale, float fWidth, float fHeight)
{
    layer.SetTransform(D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(fScale, fScale, fScale), fWidth, fHeight, 0);
}

CVideoWrapper* Clip(EGUIClip eClip)
{
    const GameMenu* pMenu = GetGameMenu();
    return pMenu ? pMenu->GetClip(eClip) : nullptr;
}

bool FrontBusy()
{
    const GameMenu* pMenu = GetGameMenu();
    return !pMenu || pMenu->m_bTransition || (pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying);
}

// A world that does not exist counts as locked, so Render draws no counters for it and TakeInput
// cannot enter it.
bool IsThemeLocked(int nTheme)
{
    const CGameManager* pManager = Manager();
    if (!pManager || nTheme < 0 || nTheme >= pManager->m_Themes.GetSize())
        return true;
    return pManager->m_Themes[nTheme]->m_bLocked != 0;
}

// The counters are drawn a little narrow; the text object is left unstretched for the next user.
void DrawCounter(CTextObject& text, const String& value, float x, D3DCOLOR dwColor)
{
    text.SetFlags(kMenuTextCentred);
    text.m_fScale = 0.0006f;
    text.m_fStretchX = 0.95f;
    text.SetColor(dwColor);
    text.SetText(value);
    text.SetPosition(D3DXVECTOR3(x, 0.04f, 1.0f), nullptr);
    text.Draw();
    text.m_fStretchX = 1.0f;
}

// The wait is 1 s plus six times the random unit, so 0.5 gives 4 s, and the cards do not keep
// moving in step.
void RestartIdleTimer(int nTimer)
{
    gGameTimers[nTimer].Start(1.0f + 6.0f * DCR_GetRandomUnit(), 1);
}

} // namespace

void CThemeMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    // PlayIdleMoves starts these again once the first card is no longer playing its entrance.
    for (int nTimer : kIdleTimers)
        gGameTimers[nTimer].Reset();
    m_nPendingUnlockTheme = -1;
    if (pMenu)
    {
        // Taken and cleared in one go, whatever its value, so an announcement is shown at one
        // opening only.
        const int announced = pMenu->m_nUnlockedTheme;
        pMenu->m_nUnlockedTheme = IGameMenu::kNoNotification;
        // Only the three worlds can be announced; anything else is stale.
        if (announced >= 0 && announced < kThemeCards)
            m_nPendingUnlockTheme = announced;
    }
    m_nShownBanner = 0;
    m_bAskedLocked = 0;
    RefreshProgressKeepingSelection();

    Initialize(u"Choose World");
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_VERTICAL | MENUF_SPATIAL | MENUF_NO_SELECTION);
    m_dwFlags |= MENUF_HORIZONTAL;
    m_fTextScale = 0.0f;
    CGameManager* pManager = Manager();
    const int themes = pManager ? std::min(pManager->m_Themes.GetSize(), kThemeCards) : 0;
    // TakeInput accepts a selection only within these lines, so with fewer than three worlds the
    // remaining cards are built but cannot be chosen.
    for (int i = 0; i < themes; ++i)
        AddLine(pManager->m_Themes[i]->m_strName);

    CGUILayer* pRoot = GetRoot();
    BuildHighlights(pRoot);
    BuildCards(pRoot);
    BuildIcons(pRoot);
    BuildBanners(pRoot);
    for (int i = 0; i < themes; ++i)
    {
        if (m_apCards[i])
            m_ItemLayers.Add(m_apCards[i]);
    }
    // The inner max keeps the upper bound at 0 when there are no themes; std::clamp needs it not
    // to be below the lower one.
    m_nSelection = pManager ? std::clamp(pManager->m_nCurrentTheme, 0, std::max(themes - 1, 0)) : 0;
    CreateControlHintLayer(0);
    Show();
}

// The progress walk runs over the whole catalogue from the first theme; the player's place in it stays.
void CThemeMenu::RefreshProgressKeepingSelection()
{
    CGameManager* pManager = Manager();
    if (!pManager)
        return;
    // Read before SelectTheme(0) moves the current place. They are put back from theme to event,
    // since a stage index counts within its theme and an event index within its stage.
    const int theme = pManager->m_nCurrentTheme;
    const int stage = pManager->m_nCurrentStage;
    const int event = pManager->m_nCurrentEvent;
    pManager->SelectTheme(0);
    pManager->UpdateProgress();
    if (IUserInformation* pProfile = pManager->GetUserInfo())
        pProfile->RemoveUnlockEventsOfType(12);
    pManager->SelectTheme(theme);
    pManager->SelectStage(stage);
    pManager->SelectEvent(event);
}

void CThemeMenu::BuildHighlights(CGUILayer* pRoot)
{
    for (int i = 0; i < kThemeCards; ++i)
    {
        CGUILayer* pLayer = m_apHighlights[i] = AddOwnedLayer(pRoot);
        if (!pLayer)
            continue;
        pLayer->SetVideoObject(Clip(GUICLIP_RUZERA_SELECTION), 1);
        Place(*pLayer, CardX(i), 0.7f, 3.0f, kWideWidth, kWideHeight);
        pLayer->SetColor(0x00FFFFFFu);
        pLayer->m_bKeepColor = 1;
        pLayer->Hide();
    }
}

// The first clip gets two markers and so has no segment beyond the idle move, which is why
// AnimateCardsIn and PlayIdleMoves treat card 0 apart. The cards stay hidden until the clock
// reaches kCardsIn.
void CThemeMenu::BuildCards(CGUILayer* pRoot)
{
    for (int i = 0; i < kThemeCards; ++i)
    {
        CGUILayer* pCard = m_apCards[i] = AddOwnedLayer(pRoot);
        if (!pCard)
            continue;
        pCard->SetVideoObject(Clip(kWorldClips[i]), 0);
        if (i == 0)
        {
            for (unsigned nFrame : kFirstCardMarkers)
                pCard->AddVideoMarker(nFrame, 0);
        }
        else
        {
            for (unsigned nFrame : kCardMarkers)
                pCard->AddVideoMarker(nFrame, 0);
        }
        Place(*pCard, CardX(i), 0.45f, 1.0f, kGUIReferenceWidth, kGUIReferenceHeight);
        pCard->SetColor(0xFFFFFFFFu);
        pCard->Hide();
    }
}

// The offsets of 0.05 to either side are repeated in Render, so icon and counter have to be moved
// together.
void CThemeMenu::BuildIcons(CGUILayer* pRoot)
{
    for (int i = 0; i < kThemeCards; ++i)
    {
        m_vCardTextPos[i] = D3DXVECTOR3(CardX(i), 0.13f, 0.0f);
        if (CGUILayer* pStar = m_pStarIcons[i] = AddOwnedLayer(pRoot))
        {
            pStar->SetVideoObject(Clip(GUICLIP_WORLD_ORANGE_STAR), 0);
            Place(*pStar, CardX(i) - 0.05f, 0.1f, 1.0f, kGUIReferenceWidth, kGUIReferenceHeight);
            pStar->SetColor(0xFFFFFFFFu);
        }
        if (CGUILayer* pTrophy = m_pTrophyIcons[i] = AddOwnedLayer(pRoot))
        {
            pTrophy->SetVideoObject(Clip(GUICLIP_WORLD_TROPHY_SEASON), 0);
            Place(*pTrophy, CardX(i) + 0.05f, 0.115f, 1.0f, kGUIReferenceWidth, kGUIReferenceHeight);
            pTrophy->SetColor(0xFFFFFFFFu);
        }
    }
}

// Starts with the banner of m_nLastTheme in the centre, or the first one when that index is out of
// range. If the selection differs, SlideBanner brings its banner in after the transition.
void CThemeMenu::BuildBanners(CGUILayer* pRoot)
{
    const GameMenu* pMenu = GetGameMenu();
    const int last = pMenu ? pMenu->m_nLastTheme : -1;
    const int shown = last >= 0 && last < kThemeCards ? last : 0;
    for (int i = 0; i < kThemeCards; ++i)
    {
        CGUILayer* pBanner = m_apBanners[i] = AddOwnedLayer(pRoot);
        if (!pBanner)
            continue;
        pBanner->SetVideoObject(Clip(kBannerClips[i]), 0);
        Place(*pBanner, i == shown ? 0.0f : kBannerAside, kBannerY, kBannerScale, kWideWidth, kWideHeight);
        pBanner->SetColor(0xFFFFFFFFu);
        if (pMenu)
            pBanner->SetMask(pMenu->GetTexture(GUITEX_SMALL_MONITOR_MATTE), pRoot);
        pBanner->Hide();
    }
    m_nShownBanner = shown;
}

int CThemeMenu::Update()
{
    const GameMenu* pMenu = GetGameMenu();
    const bool bTransition = !pMenu || pMenu->m_bTransition;
    for (CGUILayer* pHighlight : m_apHighlights)
    {
        if (pHighlight && !bTransition && !pHighlight->m_bPlaying)
            pHighlight->PlayVideo(1, 0);
        else if (pHighlight && bTransition)
            pHighlight->StopVideo(0);
    }
    const CGUILayer* pFront = pMenu ? pMenu->m_pFrontRoot : nullptr;
    // A clock restart replays the entrance, so it also happens when the front clip stands outside
    // its marked ranges with no transition running.
    if (!Clock().IsStarted() || (!bTransition && pFront && pFront->IsOutsideMarkedRanges()))
        Clock().Start(0.0f, 1);
    AnimateCardsIn();
    SlideBanner();
    BlendHighlights();
    Clock().UpdateElapsed();
    PlayIdleMoves();
    CGameManager* pManager = Manager();
    // The manager follows the selection at once, locked worlds included; TakeInput is what keeps a
    // locked one from being entered. The last test avoids selecting the same theme again on each
    // update.
    if (pManager && m_nSelection >= 0 && m_nSelection < kThemeCards &&
        m_nSelection < pManager->m_Themes.GetSize() && m_nSelection != pManager->m_nCurrentTheme)
        pManager->SelectTheme(m_nSelection);
    if (HoldForUnlock())
        return 0;
    return TakeInput();
}

// A locked world and the one about to open show the closed look.
bool CThemeMenu::IsClosedLook(int nTheme) const
{
    // The pending world may no longer count as locked in the data; its index keeps it closed until
    // the unlock clip starts.
    return IsThemeLocked(nTheme) || nTheme == m_nPendingUnlockTheme;
}

void CThemeMenu::AnimateCardsIn()
{
    if (Clock().HasPassed(kCardsIn))
    {
        for (int i = 0; i < kThemeCards; ++i)
        {
            CGUILayer* pCard = m_apCards[i];
            if (!pCard)
                continue;
            pCard->Show();
            // A closed card plays up to its first marker at frame 50, while an open one enters at
            // frame 200 and stops at 250, past the unlock.
            if (i == 0 || IsClosedLook(i))
                PlayFromStartToMarker(*pCard, 0, 0);
            else
                PlaySegmentToMarker(*pCard, kSegmentOpenLook, kSegmentOpenIdle, 0);
            if (m_apBanners[i])
                m_apBanners[i]->Show();
        }
        PlaySceneSound(kSoundCardsIn, 1.0f, 1.0f);
    }
    if (Clock().HasPassed(kIconsIn))
    {
        for (int i = 0; i < kThemeCards; ++i)
        {
            for (CGUILayer* pIcon : {m_pStarIcons[i], m_pTrophyIcons[i]})
            {
                if (pIcon)
                    pIcon->PlayVideo(0, 0);
            }
        }
    }
}

void CThemeMenu::SlideBanner()
{
    const GameMenu* pMenu = GetGameMenu();
    const int selection = m_nSelection;
    if (selection == m_nShownBanner || !pMenu || pMenu->m_bTransition || selection < 0 ||
        selection >= kThemeCards)
        return;
    // Going from world 0 to 2 gives d = 1: the new banner comes in from x 0.95 and the old one
    // leaves to -0.95. Going back mirrors both.
    const float d = selection > m_nShownBanner ? 1.0f : -1.0f;
    CGUILayer* pIncoming = m_apBanners[selection];
    CGUILayer* pOutgoing =
        m_nShownBanner >= 0 && m_nShownBanner < kThemeCards ? m_apBanners[m_nShownBanner] : nullptr;
    const D3DXVECTOR3 vScale(kBannerScale, kBannerScale, kBannerScale);
    if (pIncoming)
    {
        // A banner still on its way is not moved to the side first, so a quick change of mind
        // continues from where it is.
        if (IsLayerIdle(*pIncoming))
            Place(*pIncoming, kBannerAside * d, kBannerY, kBannerScale, kWideWidth, kWideHeight);
        D3DXVECTOR3 vCentre(0.0f, kBannerY, 0.0f);
        pIncoming->AnimateTo(vCentre, vScale, 0.6f);
    }
    if (pOutgoing)
    {
        D3DXVECTOR3 vAway(-kBannerAside * d, kBannerY, 0.0f);
        pOutgoing->AnimateTo(vAway, vScale, 0.6f);
    }
    m_nShownBanner = selection;
    PlaySceneSound(kSoundBannerSlide, 0.75f, 0.8f + 0.4f * DCR_GetRandomUnit());
}

void CThemeMenu::BlendHighlights()
{
    const GameMenu* pMenu = GetGameMenu();
    const bool bTransition = !pMenu || pMenu->m_bTransition;
    // The selected highlight waits for the first second, but a transition gets through at once so
    // that it can be faded out.
    if (!bTransition && Clock().GetElapsedTime() <= kHighlightsFrom)
        return;
    for (int i = 0; i < kThemeCards; ++i)
    {
        CGUILayer* pHighlight = m_apHighlights[i];
        if (!pHighlight)
            continue;
        pHighlight->Show();
        if (i == m_nSelection)
            pHighlight->BlendAlpha(bTransition ? 0.0f : 1.0f, 0.02f, 1);
        else
            pHighlight->BlendAlpha(0.0f, 0.33f, 1);
    }
}

// The timers start together once the first card has stopped playing. A timer that runs out while
// its card plays stays expired, so the move follows when the card stops.
void CThemeMenu::PlayIdleMoves()
{
    if (Clock().GetElapsedTime() <= kIdleMovesFrom)
        return;
    CGUILayer* pFirst = m_apCards[0];
    if (!gGameTimers[kIdleTimers[0]].IsStarted() && !(pFirst && pFirst->m_bPlaying))
    {
        for (int nTimer : kIdleTimers)
            RestartIdleTimer(nTimer);
    }
    for (int i = 0; i < kThemeCards; ++i)
    {
        CGameTimer& timer = gGameTimers[kIdleTimers[i]];
        CGUILayer* pCard = m_apCards[i];
        if (!timer.IsStarted() || !timer.IsExpired() || !pCard || pCard->m_bPlaying)
            continue;
        if (i == 0)
            PlaySegmentToMarker(*pCard, kSegmentIdle, kSegmentIdle + 1, 0);
        else if (!IsClosedLook(i))
            PlaySegmentToMarker(*pCard, kSegmentOpenIdle, kSegmentOpenIdle + 1, 0);
        RestartIdleTimer(kIdleTimers[i]);
    }
}

// Returns true to keep input back while the card has not yet reported a segment. Then it starts
// the unlock clip, moves the selection to that world and clears the pending index, which lets
// later idle moves use the open look.
bool CThemeMenu::HoldForUnlock()
{
    if (m_nPendingUnlockTheme < 0)
        return false;
    CGUILayer* pCard = m_apCards[m_nPendingUnlockTheme];
    if (!pCard || pCard->GetCurrentVideoSegment() < 0)
        return true;
    PlaySegmentToMarker(*pCard, kSegmentUnlock, kSegmentUnlock + 1, 0);
    PlaySceneSound(kSoundThemeOpened, 1.0f, 1.0f);
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->HideCursor();
    m_nSelection = m_nShownBanner = m_nPendingUnlockTheme;
    m_nPendingUnlockTheme = -1;
    return false;
}

// Order matters: the answer to this menu's own message box is taken first, then a busy front or
// blocked input ends the call, and only then is a choice or back read.
int CThemeMenu::TakeInput()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return 0;
    if (pMenu->IsMessageBoxAnswered() && m_bAskedLocked)
    {
        pMenu->TakeMessageBoxAnswer();
        m_bAskedLocked = 0;
        // The press that answered the box must not count as choosing the world.
        m_bAccepted = 0;
        return 0;
    }
    if (FrontBusy() || !CanReceiveInput())
        return 0;
    const int accepted = m_bAccepted;
    bool bTarget = accepted && m_nSelection >= 0 && m_nSelection < m_Lines.GetSize();
    if (bTarget && IsThemeLocked(m_nSelection))
    {
        m_bAskedLocked = 1;
        pMenu->ShowMessageBox(u"You are still not qualified\r\nTo perform here.", MSGBTN_OK);
        // Keeps the locked world shut, and because accepted is still set the back branch is not
        // tried either.
        bTarget = false;
    }
    m_dwHighlightColor = 0;
    if (bTarget)
    {
        PlaySceneSound(kSoundBoxConfirm, 1.0f, 1.0f);
        pMenu->SetState(GMS_STAGES, 0);
        if (CGUILayer* pFront = pMenu->m_pFrontRoot)
            PlaySegmentToMarker(*pFront, 1, 2, 0);
        PlaySceneSound(kSoundToStages, 1.0f, 1.0f);
    }
    else if (!accepted && IsBackPressed())
    {
        PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
        pMenu->SetState(GMS_MAIN, 0);
        if (CGUILayer* pFront = pMenu->m_pFrontRoot)
            PlaySegmentToMarker(*pFront, 3, 4, 0);
        PlaySceneSound(kSoundToMainMenu, 1.0f, 1.0f);
    }
    return bTarget ? 1 : 0;
}

void CThemeMenu::Render(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pMenu || !pManager || !pMenu->m_pLabelText)
        return;
    // Fades the counters in between 1 s and 1.5 s, reaching 0.5 at 1.25 s, but not beyond the
    // alpha of the whole GUI.
    const float f = std::min(std::clamp((Clock().GetElapsedTime() - kHighlightsFrom) * 2.0f, 0.0f, 1.0f),
                             pMenu->m_fGUIAlpha);
    EnableMenuTextBlending();
    const IUserInformation* pProfile = pManager->GetUserInfo();
    CTextObject& text = *pMenu->m_pLabelText;
    for (int i = 0; i < kThemeCards; ++i)
    {
        if (IsThemeLocked(i))
            continue;
        const CUserThemePerformance* pRecord = pProfile ? pProfile->FindThemeRecord(i) : nullptr;
        const CGUILayer* pIcon = m_pStarIcons[i];
        // The top byte of the colour is its alpha; both counters follow the star icon's, and a
        // missing icon counts as opaque.
        const float iconAlpha = pIcon ? static_cast<float>(pIcon->GetColor() >> 24) / 255.0f : 1.0f;
        const D3DCOLOR dwColor =
            WithAlphaFactor(GetGUIPaletteRGB(kGUIColorHighlight), iconAlpha * f * fAlpha);
        String stars;
        String trophies;
        stars.Format("%u/%u", pRecord ? pRecord->GetStarsEarned() : 0u,
                     pRecord ? pRecord->StarsPossible : 0u);
        trophies.Format("%u/%u", pRecord ? pRecord->TrophiesWon : 0u,
                        pRecord ? pRecord->TrophiesPossible : 0u);
        DrawCounter(text, stars, m_vCardTextPos[i].x - 0.05f, dwColor);
        DrawCounter(text, trophies, m_vCardTextPos[i].x + 0.05f, dwColor);
    }
}
