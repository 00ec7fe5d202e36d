/*
 * Builds the layers of the show-off screen, times its intro and handles its input. Open creates
 * the pictures, counts the figures and resets two global clocks. Update then starts the intro
 * clock and asks it which moments have come: icons first, then the marker's slide with its ticks,
 * then the idle moves. Input is read after those steps because Back can end the menu, and the tip
 * panel is placed last, from where the highlighted icon now stands. The steps meet through the
 * marker's animation and the item list, whose last entry is the achievements icon.
 */
#include "powder/GUI/ShowOffMenu.h"

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/App/UserPerformanceRecords.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuReturn.h"
#include "powder/GUI/RankBar.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{

// Icon i is centred at x = 294 + 84 * i, so the nine run from 294 to 966. Each starts at y 386
// with scale 0 and moves to y 336 while it grows to 0.475.
constexpr int kIconX0 = 294;
constexpr int kIconStep = 84;
constexpr int kIconStartY = 386;
constexpr int kIconY = 336;
constexpr float kIconScale = 0.475f;
constexpr float kIconsFrom = 1.0f;
constexpr float kIconStagger = 0.075f;
constexpr float kIconPopSeconds = 0.5f;
constexpr int kBarX = 630;
constexpr int kBarY = 228;
constexpr int kMarkerStartX = 310;
constexpr unsigned kMarkerFrame = 30;
// 1.0 + 0.075 * 9 = 1.675 s. The last icon starts at 1.6 s and settles at 2.1 s, so the slide
// begins while it is still growing.
constexpr float kMarkerFrom = kIconsFrom + kIconStagger * CShowOffMenu::kStuntIcons;
constexpr float kMarkerSeconds = 1.33f;
// Counted from the start of the slide, not its end: 3.675 s, while the slide is over at 1.675 +
// 1.33 = 3.005 s.
constexpr float kIdleFrom = kMarkerFrom + 2.0f;
constexpr float kTickStep = 0.05f;
constexpr float kTipRise = 0.25f;
constexpr int kSoundSecondIcon = 46;
constexpr int kSoundSixthIcon = 174;
constexpr int kSoundMarkerHome = 27;
constexpr int kSoundTickLow = 55;
constexpr int kSoundTickHigh = 68;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

CGameTimer& IntroClock()
{
    // The timers are global and outlive the menu, which is why Open has to reset this one before
    // an intro can run again.
    return gGameTimers[kTimerShowOffMenu2];
}

CGameTimer& IdleClock()
{
    // The slot carries the pause menu's name, so it may hold a running time from elsewhere; Open
    // resets it before PlayMarkerIdle asks whether it is started.
    return gGameTimers[kTimerPauseMenu];
}

// Gives null without a manager. The callers keep the handle in a member, and the destructor
// releases it.
CTextureHandle* LoadGUITexture(const char* pszName)
{
    CTextureHandle* pTexture = nullptr;
    if (Manager())
        Manager()->LoadGUITexture(String(pszName), &pTexture, 0);
    return pTexture;
}

// Opaque white leaves the texture's own colours unchanged. A scale of 0 is the starting point for
// layers that grow in later.
void PlaceAtPixel(CGUILayer& layer, int px, int py, float fScale)
{
    layer.SetPixelCentre(px, py, fScale);
    layer.SetColor(0xFFFFFFFFu);
}

// A level entry counts as one event. Empty entries are skipped for both counts, so they do not
// lower the completed share.
void AddStageFigures(const CUserStagePerformance& stage, TShowOffFigures& figures)
{
    for (const auto& pLevel : stage.m_Levels)
    {
        if (!pLevel)
            continue;
        ++figures.nEvents;
        figures.nEventsCompleted += pLevel->Complete ? 1u : 0u;
    }
}

} // namespace

// An event weighs as much as ten stars or ten trophies. With 30 of 60 stars, 4 of 10 events and 5
// of 20 trophies the result is (30 + 40 + 5) / (60 + 100 + 20) = 75 / 180, about 0.417. The sums
// are made in double so that the factor of ten cannot wrap a 32-bit count.
float TShowOffFigures::Progress() const
{
    const double possible = static_cast<double>(nStarsPossible) + 10.0 * static_cast<double>(nEvents) +
                            static_cast<double>(nTrophiesPossible);
    if (possible <= 0.0)
        return 0.0f;
    const double earned = static_cast<double>(nStarsEarned) + 10.0 * static_cast<double>(nEventsCompleted) +
                          static_cast<double>(nTrophiesWon);
    // Earned figures above the possible ones still give 1, which keeps the marker on its bar.
    return static_cast<float>(std::clamp(earned / possible, 0.0, 1.0));
}

std::uint32_t WholePercent(std::uint32_t nPart, std::uint32_t nTotal)
{
    if (nTotal == 0)
        return 0;
    // The product needs 64 bits: 50,000,000 * 100 is already beyond 32. The division rounds down,
    // so 2 of 3 gives 66, and a part larger than the total gives more than 100.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(nPart) * 100u / nTotal);
}

int ShowOffMarkerX(float fProgress)
{
    // Progress 0 gives 310, 0.5 gives 310 + 330 = 640 and 1 gives 970.
    return kMarkerStartX + static_cast<int>(660.0f * std::clamp(fProgress, 0.0f, 1.0f));
}

// Takes a stunt type, not an icon's position; callers map the position through kStuntOrder first.
// The result is a string literal that nobody frees, and it is never null, so it can be turned into
// a string without a test.
const char* CShowOffMenu::StuntTip(int nStuntType)
{
    switch (nStuntType)
    {
    case 1:
        return "Ride any slippery\r\nsurface.\r\nGet the slide stunt.";
    case 2:
        return "Crash into spikes.\r\nSpill over pods.\r\nGet the rainy-day\r\nstunt.";
    case 3:
        return "Explode two distant\r\npods with a\r\nSingle Drobble.\r\nGet the split stunt.";
    case 4:
        return "Slam directly into\r\npods.\r\nFrom far far away.\r\nGet the sniper stunt.";
    case 5:
        return "Jump to the air.\r\nSlam again while\r\nin mid-air.\r\nThat's an air-strike.";
    case 6:
        return "Kick pods away.\r\nFlip them back\r\ninto liquid.\r\nGet the Magnet!";
    case 7:
        return "Blow up pods in mid-\r\nair and Hear the\r\nsound of the birdy.";
    case 8:
        return "Kick pods into\r\nanother drobble's\r\nLiquid ;)\r\nGet the helpful nudge.";
    case 9:
        return "Like an air-strike,\r\nonly better.\r\n( Sometimes ... )\r\nGo Ballistic!\r\n";
    default:
        return "";
    }
}

// Releases the three textures this menu loaded itself. The stunt icons and the trophy picture come
// from the manager and the game menu and are left to them.
CShowOffMenu::~CShowOffMenu()
{
    ReleaseTextureHandle(&m_pProgressTexture);
    ReleaseTextureHandle(&m_pStarTexture);
    ReleaseTextureHandle(&m_pTipTexture);
}

void CShowOffMenu::ReleaseLayers()
{
    CBaseMenu::ReleaseLayers();
    // Every layer went with the owned list.
    m_pAchievementsIcon = m_pMarker = m_pTipPanel = nullptr;
    // Update and the drawing code test these pointers before use, so a stale one would be taken
    // for a living layer.
    std::fill(std::begin(m_apStuntIcons), std::end(m_apStuntIcons), nullptr);
}

void CShowOffMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"ShowOff Menu");
    m_vLineOrigin[0] = -0.55f;
    m_vLineOrigin[1] = 0.26f;
    m_fTextScale = 0.0f;
    m_fLineSpacing = -0.14f;
    m_fLayoutFactor = 1.2f;
    m_fAuxScaleX = m_fAuxScaleY = 0.1f;
    // The other navigation modes are cleared first, so that spatial movement is the one left in
    // this group.
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_HORIZONTAL | MENUF_VERTICAL | MENUF_NO_SELECTION);
    m_dwFlags |= MENUF_SPATIAL;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    if (pMenu && pMenu->m_pRankBar)
        pMenu->m_pRankBar->SetShowOffLayout();
    // The order of these two calls numbers the items: the icons take 0 to 8 and the achievements
    // icon follows as 9. GetHighlightedIcon and TakeInput both rely on that order.
    BuildStuntIcons(m_pRoot);
    BuildPictures(m_pRoot);
    CountFigures();
    CreateControlHintLayer(1);
    const int nLast = m_ItemLayers.GetSize() - 1;
    m_nSelection = m_nHovered = nLast;
    // The remembered selection is overwritten as well, so it agrees with the one the screen opens
    // on.
    if (pMenu)
        pMenu->SavedSelectionOf(GMS_SHOW_OFF) = nLast;
    // The clocks are reset but not started. The first Update starts the intro clock, so the time
    // spent loading here is not taken from the intro.
    IntroClock().Reset();
    IdleClock().Reset();
    Show();
}

void CShowOffMenu::BuildStuntIcons(CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    const IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    for (int i = 0; i < kStuntIcons; ++i)
    {
        CGUILayer* pIcon = m_apStuntIcons[i] = AddOwnedLayer(pRoot);
        if (!pIcon)
            continue;
        // The position i goes through kStuntOrder, so icon 0 shows stunt type 3 and icon 3 shows
        // type 9.
        const int nType = kStuntOrder[i];
        pIcon->SetTexture(pManager ? pManager->GetStuntIcon(nType) : nullptr);
        PlaceAtPixel(*pIcon, kIconX0 + kIconStep * i, kIconStartY, 0.0f);
        pIcon->Hide();
        if (pMenu)
            pIcon->SetMask(pMenu->GetTexture(GUITEX_ONE_MAIN_MONITOR_MATTE), pRoot);
        // Never performed: greyed.
        pIcon->m_fGrey = !pProfile || pProfile->GetStuntCount(nType) == 0 ? 1.0f : 0.0f;
        m_ItemLayers.Add(pIcon);
    }
}

// Of the layers built here the achievements icon alone joins the item list; the bar, marker,
// trophy, star and tip panel cannot be selected.
void CShowOffMenu::BuildPictures(CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    m_pProgressTexture = LoadGUITexture("ShowOff/Progress.dds");
    if (m_pProgressTexture)
    {
        if (CGUILayer* pBar = AddOwnedLayer(pRoot))
        {
            pBar->SetTexture(m_pProgressTexture);
            PlaceAtPixel(*pBar, kBarX, kBarY, 1.0f);
        }
    }
    if ((m_pAchievementsIcon = AddOwnedLayer(pRoot)) != nullptr)
    {
        m_pAchievementsIcon->SetVideo(String("ShowOff/Achievements_Icon.BIK"));
        PlaceAtPixel(*m_pAchievementsIcon, 185, 545, 1.0f);
        m_pAchievementsIcon->PlayVideo(0, 0);
        m_pAchievementsIcon->m_bOwnScreenScale = 1;
        m_pAchievementsIcon->m_vScreenScale[0] = m_pAchievementsIcon->m_vScreenScale[1] = 0.55f;
        m_pAchievementsIcon->m_vScreenOffset[0] = m_pAchievementsIcon->m_vScreenOffset[1] = -0.05f;
        m_ItemLayers.Add(m_pAchievementsIcon);
    }
    if ((m_pMarker = AddOwnedLayer(pRoot)) != nullptr)
    {
        m_pMarker->SetVideo(String("ShowOff/Like.BIK"));
        PlaceAtPixel(*m_pMarker, kMarkerStartX, kBarY, 0.0f);
        m_pMarker->Hide();
        // The marker's short move ends at this frame; the PlayToNextMarker calls in Update and
        // PlayMarkerIdle run up to it.
        m_pMarker->AddVideoMarker(kMarkerFrame, 0);
    }
    if (CGUILayer* pTrophy = AddOwnedLayer(pRoot))
    {
        pTrophy->SetTexture(pMenu ? pMenu->GetTexture(GUITEX_TROPHY_STILL) : nullptr);
        PlaceAtPixel(*pTrophy, 1120, 540, 1.0f);
    }
    m_pStarTexture = LoadGUITexture("Stage\\Orange Star Stage.dds");
    if (CGUILayer* pStar = AddOwnedLayer(pRoot))
    {
        pStar->SetTexture(m_pStarTexture);
        PlaceAtPixel(*pStar, 1030, 543, 1.0f);
    }
    m_pTipTexture = LoadGUITexture("ShowOff/Stunt_Tip.dds");
    if ((m_pTipPanel = AddOwnedLayer(pRoot)) != nullptr)
    {
        m_pTipPanel->SetTexture(m_pTipTexture);
        // Off screen until an icon is highlighted.
        PlaceAtPixel(*m_pTipPanel, kBarX, -500, 1.0f);
    }
}

void CShowOffMenu::CountFigures()
{
    // Starting from zero keeps a second opening from adding to the first one's sums.
    m_Figures = TShowOffFigures();
    CGameManager* pManager = Manager();
    if (const IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr)
    {
        for (int t = 0; t < pProfile->GetThemeCount(); ++t)
        {
            const CUserThemePerformance* pTheme = pProfile->FindThemeRecord(t);
            // A theme without a record adds neither earned nor possible figures, so it does not
            // pull the progress down.
            if (!pTheme)
                continue;
            for (const auto& pStage : pTheme->m_Stages)
            {
                if (pStage)
                    AddStageFigures(*pStage, m_Figures);
            }
            // Trophies and stars are summed per theme, while the events were counted level by
            // level above.
            m_Figures.nTrophiesPossible += pTheme->TrophiesPossible;
            m_Figures.nStarsPossible += pTheme->StarsPossible;
            m_Figures.nTrophiesWon += pTheme->TrophiesWon;
            m_Figures.nStarsEarned += pTheme->GetStarsEarned();
        }
    }
    if (IUserManager* pUsers = GetUserManager())
        pUsers->GetAchievementCounts(&m_Figures.nAchieved, &m_Figures.nAchievements);
    // Computed after all the sums. The achievement counts are shown on the screen but have no part
    // in the progress.
    m_fProgress = m_Figures.Progress();
}

int CShowOffMenu::Update()
{
    CGameTimer& clock = IntroClock();
    if (!clock.IsStarted())
    {
        // The first update puts the selection back on the achievements icon, in case it moved
        // between Open and now.
        m_nSelection = m_ItemLayers.GetSize() - 1;
        clock.Start(0.0f, 1);
    }
    PopInIcons();
    SlideMarker();
    PlayMarkerIdle();
    const float fFill = MarkerFill();
    // The fill is the slide's share done times 1.2, so this window is 75 to 83 percent of it,
    // about 1.0 to 1.1 s in. The marker's clip thus begins shortly before it arrives, and the
    // playing test keeps it from being restarted in each update of the window.
    if (fFill > 0.9f && fFill < 1.0f && m_pMarker && !m_pMarker->m_bPlaying)
    {
        m_pMarker->PlayVideo(0, 0);
        m_pMarker->PlayToNextMarker(0);
    }
    if (clock.HasPassed(kMarkerFrom + kMarkerSeconds))
        PlaySceneSound(kSoundMarkerHome, 1.0f, 1.0f);
    PlayTicks(fFill);
    if (TakeInput())
        return 0;
    PlaceTip();
    // Moved on after the HasPassed tests above, so that they all judge the same span of time.
    clock.UpdateElapsed();
    // An accept that opened the achievements page was cleared in TakeInput and is not reported
    // here.
    return m_bAccepted;
}

void CShowOffMenu::PopInIcons()
{
    for (int i = 0; i < kStuntIcons; ++i)
    {
        // Icon 4, for instance, starts at 1.0 + 4 * 0.075 = 1.3 s and has settled at 1.8 s.
        if (!IntroClock().HasPassed(kIconsFrom + kIconStagger * static_cast<float>(i)))
            continue;
        if (CGUILayer* pIcon = m_apStuntIcons[i])
        {
            pIcon->Show();
            pIcon->AnimateToPixelCentre(kIconX0 + kIconStep * i, kIconY, kIconScale, kIconPopSeconds);
        }
        // The sounds belong to the moment, not to the layer: they play at 1.075 s and 1.375 s even
        // if the icon could not be created.
        if (i == 1)
            PlaySceneSound(kSoundSecondIcon, 1.0f, 1.0f);
        else if (i == 5)
            PlaySceneSound(kSoundSixthIcon, 1.0f, 1.0f);
    }
}

void CShowOffMenu::SlideMarker()
{
    if (!m_pMarker || !IntroClock().HasPassed(kMarkerFrom))
        return;
    m_pMarker->Show();
    // MarkerFill and PlayTicks read the time of this animation, so changing its length also moves
    // the ticks and the start of the marker's clip.
    m_pMarker->AnimateToPixelCentre(ShowOffMarkerX(m_fProgress), kBarY, 1.0f, kMarkerSeconds);
}

// From two seconds after the slide the marker replays its short move after rests of 0.5 to 4.5 s.
void CShowOffMenu::PlayMarkerIdle()
{
    if (IntroClock().GetElapsedTime() <= kIdleFrom)
        return;
    CGameTimer& idle = IdleClock();
    if (!idle.IsStarted())
    {
        idle.Start(0.5f + 4.0f * DCR_GetRandomUnit(), 1);
        return;
    }
    if (!idle.IsExpired())
        return;
    // Resetting makes the clock count as not started, so the next update draws a new random rest.
    // The rest runs from about the start of the replay and so includes the move itself.
    idle.Reset();
    if (m_pMarker)
    {
        m_pMarker->PlayVideoSegment(0, 0);
        m_pMarker->PlayToNextMarker(0);
    }
}

float CShowOffMenu::MarkerFill() const
{
    // Before the slide there is nothing to measure, and an animation length of 0 would be divided
    // by below.
    if (!m_pMarker || IntroClock().GetElapsedTime() <= kMarkerFrom || m_pMarker->m_fAnimEnd <= 0.0f)
        return 0.0f;
    // The factor 1.2 makes the fill complete at 1 / 1.2 of the move, about 1.11 s into the 1.33 s
    // slide.
    return std::clamp(m_pMarker->m_fAnimTime / m_pMarker->m_fAnimEnd * 1.2f, 0.0f, 1.0f);
}

// While the marker slides, a rising tick every 0.05 s.
void CShowOffMenu::PlayTicks(float fFill)
{
    if (!m_pMarker || !m_pMarker->m_bAnimating || fFill <= 0.0f || fFill >= 1.0f)
        return;
    const CGameTimer& clock = IntroClock();
    const float fNow = clock.GetElapsedTime();
    // Each update walks the tick times from the first one again and sounds those that have just
    // passed. A slow update can cover several; each is then played with its own pitch, from 1.4 at
    // tick 0 to 3.0 at tick 20.
    for (int k = 0;; ++k)
    {
        const float fTick = kMarkerFrom + kTickStep * static_cast<float>(k);
        if (fTick > fNow)
            return;
        if (!clock.HasPassed(fTick))
            continue;
        const float fPitch = 1.4f + 0.08f * static_cast<float>(k);
        PlaySceneSound(kSoundTickLow, 0.3f, fPitch);
        PlaySceneSound(kSoundTickHigh, 0.75f, fPitch);
    }
}

// True when the screen was left: the state switch may have deleted it already.
bool CShowOffMenu::TakeInput()
{
    GameMenu* pMenu = GetGameMenu();
    // An open message box owns the input, so neither Back nor an accept is acted on beneath it.
    if (!pMenu || pMenu->m_bMessageBoxOpen)
        return false;
    if (IsBackPressed())
    {
        m_bAccepted = 0;
        // The last history entry tells who opened the screen. For the pause menu that one entry is
        // removed and the rest kept; otherwise the whole history is dropped, as the main menu is
        // where it starts.
        if (!pMenu->m_History.IsEmpty() && pMenu->m_History[pMenu->m_History.GetSize() - 1] == GMS_PAUSE)
        {
            pMenu->PopHistory();
            ReturnToPauseMenu(*pMenu);
        }
        else
        {
            pMenu->m_History.RemoveAll();
            ReturnToMainMenu(*pMenu);
            PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
        }
        return true;
    }
    // The last item is the achievements icon. The accept is used up here, so the page is asked for
    // once and the menu stays open.
    if (m_bAccepted && m_nSelection == m_ItemLayers.GetSize() - 1)
    {
        SteamShowAchievementsOverlay(0);
        m_bAccepted = 0;
    }
    return false;
}

int CShowOffMenu::GetHighlightedIcon() const
{
    const GameMenu* pMenu = GetGameMenu();
    // With the cursor shown the hovered item counts, otherwise the selected one. The achievements
    // icon has index 9 and so gives -1.
    const int nItem = pMenu && pMenu->IsCursorShown() ? m_nHovered : m_nSelection;
    return nItem >= 0 && nItem < kStuntIcons ? nItem : -1;
}

void CShowOffMenu::PlaceTip()
{
    if (!m_pTipPanel)
        return;
    const int nIcon = GetHighlightedIcon();
    const CGUILayer* pIcon = nIcon >= 0 ? m_apStuntIcons[nIcon] : nullptr;
    if (!pIcon)
    {
        m_pTipPanel->Hide();
        return;
    }
    // The icon's present position is used, so the panel follows an icon that is still popping in.
    const D3DXVECTOR3 vAt(pIcon->m_vPosition.x, pIcon->m_vPosition.y + kTipRise, 0.0f);
    m_pTipPanel->SetTransform(vAt, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth, kGUIReferenceHeight, 0);
    m_pTipPanel->Show();
}
