/*
 * Builds and runs the event part of the stages menu: cards for the current stage's events, a
 * pyramid of small stars, trophy icons and two arrows to the neighbouring stages. BuildEventView
 * retires the old layers and makes new ones, UpdateEventCards brings the cards in one after
 * another, and UpdateEventView turns the player's choice into SelectEventCard, ChangeStage or
 * ActOnEventView. m_nSelectedEvent stays -1 from the build until WaitForFirstSelection makes the
 * first choice, so it also marks the view as not ready. The entrance and that wait share the clock
 * kTimerStagesMenu3, which ChangeStage resets.
 */
#include "powder/GUI/StagesMenu.h"

#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/XML/XMLText.h"
#include "platform/win32/InputScript.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuClip.h"
#include "powder/GUI/StagesMenuParts.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace stages_menu;

namespace
{

constexpr int kSoundNewMarker = 3;
constexpr int kSoundCardTraining = 207;
constexpr int kSoundCardMasterShots = 205;
constexpr int kSoundCardOther = 206;
// The kSegment constants are positions in this table, and a segment runs to the next marker:
// kSegmentSelected is 4, so it plays from frame 65 to frame 70, and kSegmentLockedIn from 90 to
// 110.
constexpr unsigned kEventCardMarkers[] = {0, 20, 30, 60, 65, 70, 75, 80, 90, 110, 115, 135};
constexpr unsigned kSegmentIn = 0;
constexpr unsigned kSegmentSelected = 4;
constexpr unsigned kSegmentDeselected = 6;
constexpr unsigned kSegmentLockedIn = 8;
constexpr float kCardInterval = 0.15f;
constexpr D3DCOLOR kSelectionFrame = 0xFFFF7F00u;
constexpr float kSelectionMargin = 20.0f;
constexpr float kPyramidSpin = 7.0f;
constexpr int kLeaderboardFilterFriends = 2;
struct TPixel
{
    int x;
    int y;
};
constexpr TPixel kPyramid[CStagesMenu::kPyramidStars] = {{500, 525}, {500, 549}, {480, 549},
                                                         {500, 573}, {482, 573}, {464, 573}};
// The pyramid's row of each star: one star for the first star earned, two for the second, three for
// the third.
constexpr int kPyramidRow[CStagesMenu::kPyramidStars] = {0, 1, 1, 2, 2, 2};

// Eases from 0 to 1 with no speed at either end; 0.25 gives about 0.16. The input must already lie
// in 0 to 1, which SpinPyramid ensures by clamping.
float Smoothstep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

int CardSound(int nTargetType)
{
    switch (nTargetType)
    {
    case CGameLevelData::kTrainingType:
        return kSoundCardTraining;
    case 20:
        return kSoundCardMasterShots;
    case 30:
    case 50:
        return kSoundCardOther;
    default:
        return -1;
    }
}

// A missing event counts as no training, so !IsTraining is also true without an event; a caller
// that needs one must test the pointer too, as UpdateEventView does.
bool IsTraining(const CGameLevelData* pEvent)
{
    return pEvent && pEvent->m_nTargetType == CGameLevelData::kTrainingType;
}

bool FrontBusy()
{
    const GameMenu* pMenu = GetGameMenu();
    return !pMenu || pMenu->m_bTransition || (pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying);
}

bool IsHalted(const CGUILayer& layer)
{
    return !layer.m_bPlaying;
}

} // namespace

// Looks the event up in the manager's current stage, so SelectStage has to come before a call
// meant for a new stage. Out-of-range indices give null, which lets callers pass m_nSelectedEvent
// while it is -1.
const CGameLevelData* CStagesMenu::EventData(int i) const
{
    const CGameManager* pManager = Manager();
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    if (!pStage || i < 0 || i >= pStage->m_Events.GetSize())
        return nullptr;
    return pStage->m_Events[i];
}

const CUserLevelPerformance* CStagesMenu::LevelRecord(int i) const
{
    CGameManager* pManager = Manager();
    IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    return pProfile ? pProfile->FindLevelRecord(pManager->m_nCurrentTheme, pManager->m_nCurrentStage, i)
                    : nullptr;
}

// Needs the wanted stage to be current already. The old layers go first because RetireEventView
// empties the arrays that the new cards are added to.
void CStagesMenu::BuildEventView()
{
    GameMenu* pMenu = GetGameMenu();
    RetireEventView();
    m_ItemLayers.RemoveAll();
    Initialize(u"Choose Level");
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_HORIZONTAL | MENUF_VERTICAL | MENUF_NO_SELECTION);
    m_dwFlags |= MENUF_SPATIAL;
    m_fTextScale = 0.0f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    CGUILayer* pRoot = GetRoot();
    const CGameManager* pManager = Manager();
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    const int events = pStage ? pStage->m_Events.GetSize() : 0;
    if (events > 5)
        LogOnce(kLogManyEvents, events);
    for (int i = 0; i < events; ++i)
    {
        AddLine(pStage->m_Events[i]->m_strDisplayName);
        BuildEventCard(i, pRoot);
    }
    BuildEventExtras(pRoot);
    // The old choice is only proposed here. With m_nSelectedEvent at -1 the next UpdateEventView
    // goes through WaitForFirstSelection, which confirms it with SelectEventCard once the cards
    // have come in.
    m_nSelection = events > 0 ? RememberedEvent() : -1;
    m_nSelectedEvent = -1;
    m_nGridLimit = static_cast<std::uint32_t>(std::min(events, kKeyEventCells));
}

// Makes the card with its title and star children and leaves it waiting for UpdateEventCards.
// Other methods use one index for both the card and its event, so the cards must be added in event
// order.
void CStagesMenu::BuildEventCard(int i, CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    const CGameLevelData* pEvent = EventData(i);
    const CUserLevelPerformance* pRecord = LevelRecord(i);
    if (!pMenu || !pEvent)
        return;
    const D3DXVECTOR3 vAt = EventCardPosition(i);
    const float rootX = pMenu->m_fFrontX;
    CGUILayer* pCard = AddOwnedLayer(pRoot);
    if (!pCard)
        return;
    // The card shows the kind of play: an unnumbered event plays as a training, so it shows that card
    // (its own type has no card clip, which left the missing-texture picture).
    pCard->SetVideoObject(*pMenu->GetEventTypeVideo(GameModeOf(pEvent->m_nTargetType)), 0);
    PlaceLayer(*pCard, vAt.x - rootX, vAt.y, 1.0f);
    pCard->SetColor(0x00FFFFFFu);
    m_aEventCards.Add(pCard);
    m_ItemLayers.Add(pCard);

    const bool bTraining = IsTraining(pEvent);
    // Title and stars are the card's two children, and UpdateEventCards takes a child count of 2
    // to mean that the new-event popup is still to be added. Another child here would keep the
    // popup away.
    if (CGUILayer* pTitle = CGUILayer::Create())
    {
        pCard->AddChild(pTitle);
        pTitle->SetVideoObject(*pMenu->GetEventTitleVideo(pEvent->m_nTargetType, pEvent->m_nDifficulty,
                                                          bTraining ? pEvent->m_nTrainingType : -1),
                               0);
        PlaceLayer(*pTitle, vAt.x - rootX, vAt.y - 0.12f, 0.5f);
    }
    // A training with any star shows all three, while other events show the sum of their star
    // fields; no record shows none.
    int stars = pRecord ? pRecord->Star1 + pRecord->Star2 + pRecord->Star3 : 0;
    if (bTraining && stars > 0)
        stars = 3;
    if (CGUILayer* pStars = CGUILayer::Create())
    {
        pCard->AddChild(pStars);
        pStars->SetVideoObject(*pMenu->GetStarVideo(static_cast<unsigned>(stars)), 0);
        PlaceLayer(*pStars, vAt.x - rootX, vAt.y - 0.175f, 1.0f);
    }
    // The markers must be in the clip before the segment calls below can refer to them.
    // UpdateEventCards recognises a waiting card by its being halted in kSegmentIn.
    for (unsigned nFrame : kEventCardMarkers)
        pCard->AddVideoMarker(nFrame, 1);
    pCard->PlayVideoSegment(kSegmentIn, 1);
    pCard->SetVideoSegmentEnd(kSegmentIn, 1);
}

void CStagesMenu::BuildEventExtras(CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return;
    if (CGUILayer* pCircle = AddOwnedLayer(pRoot))
    {
        pCircle->SetTexture(pMenu->GetTexture(GUITEX_EVENT_CIRCLE));
        pCircle->SetPixelCentre(560, 210, 1.0f);
        pCircle->SetColor(0xFFFFFFFFu);
        m_aEventExtras.Add(pCircle);
    }
    for (int k = 0; k < kPyramidStars; ++k)
    {
        CGUILayer* pStar = AddOwnedLayer(pRoot);
        if (!pStar)
            continue;
        pStar->SetTexture(pMenu->GetTexture(GUITEX_SMALL_GRAY_STAR));
        pStar->SetMask(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE), pRoot);
        pStar->SetPixelCentre(kPyramid[k].x, kPyramid[k].y, 1.0f);
        // Invisible at first; UpdateEventView blends the star in while an unlocked event other
        // than a training is selected.
        pStar->SetColor(0x00FFFFFFu);
        pStar->m_bKeepColor = 1;
        m_aStarBoxes.Add(pStar);
    }
    // Next stage, then the previous one (mirrored); keys and the pad step over the cards only.
    const TPixel arrows[] = {{450, 325}, {340, 325}};
    for (int k = 0; k < 2; ++k)
    {
        CGUILayer* pArrow = AddOwnedLayer(pRoot);
        if (!pArrow)
            continue;
        pArrow->SetTexture(pMenu->GetTexture(GUITEX_ARROW_STAGE));
        pArrow->SetPixelCentre(arrows[k].x, arrows[k].y, 1.0f);
        if (k == 1)
            pArrow->m_vScale.x = -pArrow->m_vScale.x;
        pArrow->SetColor(0xFFFFFFFFu);
        pArrow->m_bOwnScreenScale = 1;
        pArrow->m_vScreenScale[0] = 1.25f;
        pArrow->m_vScreenScale[1] = 1.2f;
        pArrow->m_bSkip = 1;
        // The arrows follow the cards in the item list, and UpdateEventView depends on it: with
        // four cards, item 4 is the next stage and item 5 the previous one.
        m_ItemLayers.Add(pArrow);
        m_aEventExtras.Add(pArrow);
    }
}

// Starts the leaving motion of each layer, hands it to Retire and then drops the pointers, so the
// next build starts with empty arrays and the update methods no longer touch a layer on its way
// out.
void CStagesMenu::RetireEventView()
{
    for (CGUILayer* pCard : m_aEventCards)
    {
        if (!pCard)
            continue;
        pCard->FadeOut(0.25f);
        for (int c = 0; c < pCard->GetChildCount(); ++c)
            pCard->GetChild(c)->FadeOut(0.25f);
        Retire(pCard);
    }
    for (CGUILayer* pExtra : m_aEventExtras)
    {
        if (!pExtra)
            continue;
        pExtra->FadeOut(0.5f);
        Retire(pExtra);
    }
    const int stars = m_aStarBoxes.GetSize();
    for (int i = stars - 1; i >= 0; --i)
    {
        CGUILayer* pStar = m_aStarBoxes[i];
        if (!pStar)
            continue;
        // The last star is the quickest: of six, it takes 0.5 s and the first 0.75 s for the same
        // distance.
        const int k = stars - 1 - i;
        AnimateLayer(*pStar, D3DXVECTOR3(pStar->m_vPosition.x - 1.0f, pStar->m_vPosition.y, 0.0f),
                     pStar->m_vScale.y, 0.5f + 0.05f * static_cast<float>(k));
        Retire(pStar);
    }
    m_aEventCards.RemoveAll();
    m_aEventExtras.RemoveAll();
    m_aStarBoxes.RemoveAll();
    RetireTrophyIcons();
}

void CStagesMenu::RetireTrophyIcons()
{
    const int icons = m_aTrophyIcons.GetSize();
    for (int i = icons - 1; i >= 0; --i)
    {
        CGUILayer* pIcon = m_aTrophyIcons[i];
        if (!pIcon)
            continue;
        const int k = icons - 1 - i;
        AnimateLayer(*pIcon, D3DXVECTOR3(-1.0f, pIcon->m_vPosition.y, 0.0f), 1.0f,
                     0.5f + 0.05f * static_cast<float>(k));
        Retire(pIcon);
    }
    m_aTrophyIcons.RemoveAll();
    // The index pointed into the array just emptied. The tip itself belongs to GameMenu and is
    // left up while m_nTrophyCursor is not negative.
    m_nShownTrophyTip = -1;
    GameMenu* pMenu = GetGameMenu();
    if (pMenu && pMenu->m_nTrophyCursor < 0)
        pMenu->FadeOutTrophyTip();
}

// Moves the selection to card i and brings what depends on it into line: the manager's event, the
// remembered choice for this stage, the pyramid and the trophies. The selected clip is not started
// here; UpdateEventCards does that once the card is idle and halted.
void CStagesMenu::SelectEventCard(int i)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (m_nSelectedEvent >= 0 && m_nSelectedEvent < m_aEventCards.GetSize())
    {
        CGUILayer* pBefore = m_aEventCards[m_nSelectedEvent];
        const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
        AnimateLayer(*pBefore, EventCardPosition(m_nSelectedEvent), 1.0f, 0.25f);
        if (pEvent && !pEvent->m_bLocked)
            PlaySegmentToMarker(*pBefore, kSegmentDeselected, kSegmentDeselected + 1, 0);
    }
    m_nSelectedEvent = i;
    if (i >= 0 && i < m_aEventCards.GetSize())
        AnimateLayer(*m_aEventCards[i], EventCardPosition(i), 1.0f, 0.05f);
    if (pManager)
    {
        pManager->SelectEvent(i);
        if (pMenu)
            pMenu->EventSelectionOf(pManager->m_nCurrentTheme, pManager->m_nCurrentStage) = i;
    }
    const CUserLevelPerformance* pRecord = LevelRecord(i);
    // Each flag lights one row: Star1 and Star3 without Star2 give four gold stars, one on top and
    // three below, with the middle pair grey.
    const bool abRow[3] = {pRecord && pRecord->Star1, pRecord && pRecord->Star2, pRecord && pRecord->Star3};
    for (int k = 0; k < m_aStarBoxes.GetSize(); ++k)
    {
        if (m_aStarBoxes[k] && pMenu)
            m_aStarBoxes[k]->SetTexture(
                pMenu->GetTexture(abRow[kPyramidRow[k]] ? GUITEX_SMALL_GOLD_STAR : GUITEX_SMALL_GRAY_STAR));
    }
    PlaySceneSound(kSoundBoxConfirm, 1.0f, 1.0f);
    BuildTrophyIcons();
}

void CStagesMenu::BuildTrophyIcons()
{
    RetireTrophyIcons();
    GameMenu* pMenu = GetGameMenu();
    const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
    const CUserLevelPerformance* pRecord = LevelRecord(m_nSelectedEvent);
    if (!pMenu || !pEvent)
        return;
    CGUILayer* pRoot = GetRoot();
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
    {
        if (pEvent->m_nTrophyType[k] == 0)
            continue;
        CGUILayer* pIcon = AddOwnedLayer(pRoot);
        if (!pIcon)
            continue;
        const bool bWon = pRecord && pRecord->Trophy[k];
        pIcon->SetTexture(pMenu->GetTexture(bWon ? GUITEX_TROPHY_STILL : GUITEX_TROPHY_RED));
        pIcon->SetPixelCentre(0, 540, 1.0f);
        // The place comes from the number of icons already added, giving x 158, 233, 308 and so on
        // without gaps for undefined slots. It must therefore be read before the Add below.
        pIcon->AnimateToPixelCentre(158 + 75 * m_aTrophyIcons.GetSize(), 540, 1.0f, 0.5f);
        pIcon->SetMask(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE), pRoot);
        pIcon->SetColor(0xFFFFFFFFu);
        m_aTrophyIcons.Add(pIcon);
    }
}

// Takes each card through two stages: its entrance when its turn comes, then the popup and the
// selected look once it has halted. An animating card is passed over until a later update.
void CStagesMenu::UpdateEventCards()
{
    if (m_aEventCards.IsEmpty())
        return;
    CGameTimer& timer = gGameTimers[kTimerStagesMenu3];
    if (!timer.IsStarted())
        timer.Start(0.0f, 1);
    const float elapsed = timer.GetElapsedTime();
    GameMenu* pMenu = GetGameMenu();
    for (int i = 0; i < m_aEventCards.GetSize(); ++i)
    {
        CGUILayer* pCard = m_aEventCards[i];
        const CGameLevelData* pEvent = EventData(i);
        if (!pCard || !pEvent || !IsLayerIdle(*pCard))
            continue;
        // The cards start 0.15 s apart; card 3 is due at 0.45 s.
        const float due = kCardInterval * static_cast<float>(i);
        if (pCard->GetCurrentVideoSegment() == static_cast<int>(kSegmentIn) && IsHalted(*pCard) &&
            elapsed >= due)
        {
            if (const int sound = CardSound(pEvent->m_nTargetType); sound >= 0)
                PlaySceneSound(sound, 1.0f, 1.0f);
            if (pEvent->m_bLocked)
                PlaySegmentToMarker(*pCard, kSegmentLockedIn, kSegmentLockedIn + 1, 1);
            else
                PlaySegmentToMarker(*pCard, kSegmentIn, kSegmentIn + 1, 1);
            continue;
        }
        if (!IsHalted(*pCard) || elapsed <= due + 0.01f ||
            pCard->GetCurrentVideoSegment() == static_cast<int>(kSegmentIn))
            continue;
        // The child count makes this happen once: adding the popup raises it from 2 to 3.
        if (pEvent->m_bOpen && pCard->GetChildCount() == 2 && pMenu)
        {
            if (CGUILayer* pOverlay = CGUILayer::Create())
            {
                pCard->AddChild(pOverlay);
                pOverlay->SetVideoObject(pMenu->GetClip(GUICLIP_NEW_EVENT_POPUP), 0);
                pOverlay->SetMask(pMenu->GetTexture(GUITEX_TWO_MAIN_MONITOR_MATTE), GetRoot());
                PlaceLayer(*pOverlay, pCard->m_vPosition.x - 0.11f, pCard->m_vPosition.y + 0.14f, 0.5f);
                pOverlay->PlayVideo(0, 0);
                PlaySceneSound(kSoundNewMarker, 0.5f, 1.0f);
            }
        }
        // Catches a selection made while the card was still busy. The selected clip ends at marker
        // 5, so the test keeps it from starting again on each update.
        if (i == m_nSelectedEvent && !pEvent->m_bLocked &&
            pCard->GetCurrentVideoSegment() != static_cast<int>(kSegmentSelected + 1))
            PlaySegmentToMarker(*pCard, kSegmentSelected, kSegmentSelected + 1, 0);
    }
}

int CStagesMenu::UpdateEventView()
{
    if (WaitForFirstSelection())
        return 0;
    GameMenu* pMenu = GetGameMenu();
    if (m_nSelectedEvent >= 0 && m_nSelectedEvent < m_aEventCards.GetSize() &&
        m_aEventCards[m_nSelectedEvent])
    {
        float afMin[2] = {};
        float afMax[2] = {};
        m_aEventCards[m_nSelectedEvent]->GetScreenRect(afMin, afMax);
        SetHighlight(afMin, afMax, kSelectionFrame, kSelectionMargin);
    }
    const CGameLevelData* pSelected = EventData(m_nSelectedEvent);
    const float pyramidTarget = pSelected && !pSelected->m_bLocked && !IsTraining(pSelected) ? 1.0f : 0.0f;
    for (CGUILayer* pStar : m_aStarBoxes)
    {
        if (pStar)
            pStar->BlendAlpha(pyramidTarget, 0.2f, 1);
    }
    SpinPyramid();
    UpdateTrophyTips();

    const int events = m_aEventCards.GetSize();
    const bool bMouse = pMenu && pMenu->m_bCursorShown;
    // Keys select a card as soon as they reach it, while the mouse selects on a click. A first
    // click on card 2 therefore only selects it, because bChanged is 1; a second click finds it
    // selected and activates it.
    const int target = bMouse ? (m_bAccepted ? m_nHovered : -1) : m_nSelection;
    const int activated = m_bAccepted ? target : -1;
    const int bChanged = target != -1 && target != m_nSelectedEvent ? 1 : 0;
    if (bChanged)
    {
        if (target < events)
            SelectEventCard(target);
        else
            ChangeStage(m_nSelectedStage + (target == events ? 1 : -1));
        if (!m_bEventView)
            return 0;
    }
    if (FrontBusy())
        return 0;
    return ActOnEventView(activated, bChanged);
}

// Keeps the menu disabled until the first and last cards have come in; the cards start in order,
// so the last is the latest to begin.
bool CStagesMenu::WaitForFirstSelection()
{
    if (m_nSelectedEvent != -1)
        return false;
    m_bEnabled = 0;
    m_nSelection = -1;
    const CGameTimer& timer = gGameTimers[kTimerStagesMenu3];
    if (m_aEventCards.IsEmpty() || !timer.IsStarted())
        return true;
    const CGUILayer* pFirst = m_aEventCards[0];
    const CGUILayer* pLast = m_aEventCards[m_aEventCards.GetSize() - 1];
    // Being out of segment 0 matters: a card that has not had its turn yet is idle and halted as
    // well.
    const auto settled = [](const CGUILayer* pCard)
    { return pCard && IsLayerIdle(*pCard) && IsHalted(*pCard) && pCard->GetCurrentVideoSegment() != 0; };
    if (!settled(pFirst) || !settled(pLast))
        return true;
    m_bEnabled = 1;
    m_nSelection = RememberedEvent();
    SelectEventCard(m_nSelection);
    for (int k = 0; k < m_aStarBoxes.GetSize(); ++k)
    {
        CGUILayer* pStar = m_aStarBoxes[k];
        if (!pStar)
            continue;
        // Saved before PlaceLayer moves the star one unit left, since AnimateLayer must bring it
        // back here. Later stars take longer, from 0.5 s to 0.75 s for six.
        const D3DXVECTOR3 vHome = pStar->m_vPosition;
        PlaceLayer(*pStar, vHome.x - 1.0f, vHome.y, pStar->m_vScale.y);
        AnimateLayer(*pStar, vHome, pStar->m_vScale.y, 0.5f + 0.05f * static_cast<float>(k));
    }
    PostInputScriptMark("event-view");
    return false;
}

// Turns each star once in 2 s, star k starting 0.1 s after the one before, then rests until the 7
// s round is over. At 1 s star 0 has u 0.5 and half a turn, so m_vTurn is (-1, 0). The full turn
// ends where it began, so the restart shows no jump.
void CStagesMenu::SpinPyramid()
{
    CGameTimer& timer = gGameTimers[kTimerScoreMenu1];
    if (!timer.IsStarted() || timer.GetElapsedTime() >= kPyramidSpin)
        timer.Start(0.0f, 1);
    const float elapsed = timer.GetElapsedTime();
    for (int k = 0; k < m_aStarBoxes.GetSize(); ++k)
    {
        CGUILayer* pStar = m_aStarBoxes[k];
        if (!pStar)
            continue;
        const float u = std::clamp(elapsed - 0.1f * static_cast<float>(k), 0.0f, 2.0f) / 2.0f;
        const float angle = 2.0f * std::numbers::pi_v<float> * Smoothstep(Smoothstep(u));
        pStar->m_vTurn[0] = std::cos(angle);
        pStar->m_vTurn[1] = -std::sin(angle);
    }
}

// A negative edge distance means the pointer is on the icon. One tip is open at a time, and moving
// straight to another icon takes two updates: the first closes the old tip, the next finds the new
// icon.
void CStagesMenu::UpdateTrophyTips()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || pMenu->m_bTransition)
        return;
    const bool bMouse = pMenu->m_bCursorShown != 0;
    if (m_nShownTrophyTip < 0)
    {
        if (!bMouse)
            return;
        for (int k = 0; k < m_aTrophyIcons.GetSize(); ++k)
        {
            if (m_aTrophyIcons[k] && GetPointerEdgeDistance(m_aTrophyIcons[k]) < 0.0f)
            {
                ShowTrophyInfo(k);
                return;
            }
        }
        return;
    }
    const bool bInside = m_nShownTrophyTip < m_aTrophyIcons.GetSize() &&
                         GetPointerEdgeDistance(m_aTrophyIcons[m_nShownTrophyTip]) < 0.0f;
    if (bMouse && bInside)
        return;
    m_nShownTrophyTip = -1;
    if (pMenu->m_nTrophyCursor < 0)
        pMenu->FadeOutTrophyTip();
}

void CStagesMenu::ShowTrophyInfo(int nIndex)
{
    GameMenu* pMenu = GetGameMenu();
    const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
    if (!pMenu || !pEvent || nIndex < 0 || nIndex >= CGameLevelData::kTrophySlots ||
        nIndex >= m_aTrophyIcons.GetSize() || !m_aTrophyIcons[nIndex])
        return;
    // The icons hold the event's defined trophies in slot order.
    int slot = -1;
    for (int k = 0, seen = 0; k < CGameLevelData::kTrophySlots; ++k)
    {
        // seen only counts defined slots, as the && skips the increment for type 0. With slots
        // defined, empty, defined, icon 1 leads to slot 2.
        if (pEvent->m_nTrophyType[k] != 0 && seen++ == nIndex)
        {
            slot = k;
            break;
        }
    }
    if (slot < 0)
        return;
    const CGUILayer* pIcon = m_aTrophyIcons[nIndex];
    // While the icon slides in, the key position is used in place of the passing one, so the tip
    // does not depend on how far the slide has come.
    D3DXVECTOR3 vAt = pIcon->m_bAnimating ? pIcon->m_vPosKey[2] : pIcon->m_vPosition;
    vAt.y += 0.25f;
    const char16_t* pszTip =
        GetLocalizedStringsBank().GetTrophyTip(pEvent->m_nTrophyType[slot], pEvent->m_nTrophyValue[slot]);
    String tip;
    XMLTextToString(pszTip, static_cast<int>(WideTextLength(pszTip)), tip);
    pMenu->ShowTrophyTip(vAt, tip);
    m_nShownTrophyTip = nIndex;
}

// The clamp turns a step past either end into the current stage, and then only m_nSelection is put
// back on the selected event, so an arrow does not remain selected.
void CStagesMenu::ChangeStage(int nStage)
{
    CGameManager* pManager = Manager();
    const int last = m_aStageCards.GetSize() - 1;
    const int stage = std::clamp(nStage, 0, std::max(last, 0));
    if (!pManager || stage == m_nSelectedStage || last < 0)
    {
        m_nSelection = m_nSelectedEvent;
        return;
    }
    if (CGUILayer* pOld = m_aStageCards[m_nSelectedStage])
        AnimateLayer(*pOld, D3DXVECTOR3(-1.15f, 0.35f, 0.0f), 1.0f, 0.5f);
    if (CGUILayer* pNew = m_aStageCards[stage])
        pNew->AnimateToPixelCentre(400, 240, 1.25f, 0.5f);
    m_nSelectedStage = stage;
    // Has to come before BuildEventView, which reads the events of the manager's current stage.
    pManager->SelectStage(stage);
    if (GameMenu* pMenu = GetGameMenu())
        pMenu->StageSelectionOf(pManager->m_nCurrentTheme) = stage;
    BuildEventView();
    // Without the reset the elapsed time would carry over, and the new cards could be due all at
    // once.
    gGameTimers[kTimerStagesMenu3].Reset();
}

// At most one action is taken per call, in the order start, back, leaderboard. bSelectionChanged
// bars the click that only just selected the card from starting it too.
int CStagesMenu::ActOnEventView(int nActivated, int bSelectionChanged)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pMenu || !pManager)
        return 0;
    pMenu->UpdateDrobbleTVPanel();
    const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
    if (nActivated >= 0 && !bSelectionChanged && pEvent && nActivated == m_nSelectedEvent)
    {
        if (!pEvent->m_bLocked)
        {
            PlaySceneSound(kSoundBoxConfirm, 1.0f, 1.0f);
            pMenu->StartStage(0);
            return 1;
        }
        m_bAskedLocked = 1;
        pMenu->ShowMessageBox(u"Complete earlier events to unlock this one.\r\nGood Luck!", MSGBTN_OK);
        return 0;
    }
    if (IsBackPressed())
    {
        PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
        ShowStageGrid();
        return 0;
    }
    if (pMenu->m_bPanelClicked && !IsTraining(pEvent))
    {
        pMenu->m_nLastTheme = pManager->m_nCurrentTheme;
        pMenu->m_nLastStage = pManager->m_nCurrentStage;
        pMenu->m_nLastEvent = pManager->m_nCurrentEvent;
        pMenu->m_nLeaderboardBoard = FindLeaderboardIndex(
            pManager->m_nCurrentTheme, pManager->m_nCurrentStage, pManager->m_nCurrentEvent);
        pMenu->m_nLeaderboardFilter = kLeaderboardFilterFriends;
        pMenu->PushHistory(GMS_EVENTS);
        pMenu->SetState(GMS_LEADERBOARDS, 1);
    }
    return 0;
}
