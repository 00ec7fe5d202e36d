/*
 * Shows the stages of a theme as a grid of cards and, once one is chosen, turns the same menu into
 * the view of that stage's events. Open builds the cards, and Update advances fades, retiring
 * layers and cards before it hands input to the view that m_bEventView names. The selection counts
 * stages in one view and events in the other, while m_nSelectedStage keeps the stage through both.
 * The manager's current stage is shared state: code that selects another stage to read its data
 * must select the chosen one again afterwards.
 */
#include "powder/GUI/StagesMenu.h"

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "platform/win32/InputScript.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserPerformanceRecords.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuClip.h"
#include "powder/GUI/StagesMenuParts.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

using namespace stages_menu;

namespace
{

constexpr int kSoundNewMarker = 3;
constexpr int kSoundToThemes = 159;
constexpr int kSoundStageCard = 202;
constexpr int kSoundStageOpened = 208;
constexpr int kUnlockKindStage = 0;
constexpr float kStageCardsFrom = 0.75f;
constexpr float kStageCardStep = 0.1f;

// Card 0 comes at 0.75 s and card 3 at 0.75 + 3 * 0.1 = 1.05 s.
float StageCardTime(int i)
{
    return kStageCardsFrom + kStageCardStep * static_cast<float>(i);
}

} // namespace

CStagesMenu::~CStagesMenu()
{
    for (CTextureHandle*& pTexture : m_aStageBarTextures)
        ReleaseTextureHandle(&pTexture);
    ReleaseTextureHandle(&m_pOrangeStarTexture);
    ReleaseTextureHandle(&m_pGreyBoxTexture);
    ReleaseTextureHandle(&m_pGreenBoxTexture);
}

void CStagesMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    // After a result the progress update waits until the end of Open, so the cards are built from
    // the lock state as it was before it.
    const bool bFromResult =
        (pMenu && pMenu->m_eState == GMS_SCORE) || (pManager && pManager->m_bStageCompleted);
    // On a plain visit the progress is brought up to date first and the unlock events are dropped
    // after that, including those the update may have added, so no unlocking is played.
    if (!bFromResult && pManager)
    {
        pManager->UpdateProgress();
        if (pProfile)
            pProfile->RemoveUnlockEventsOfType(CUserInformation::kEveryUnlockKind);
    }
    m_fStageTextAlpha = m_fEventTextAlpha = 0.0f;
    if (pMenu)
        pMenu->m_bRowsShown = 0;
    InitializeStageChoice();

    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    const int stages = pTheme ? pTheme->m_Stages.GetSize() : 0;
    const int theme = pManager ? pManager->m_nCurrentTheme : 0;
    // The remembered stage may lie outside this theme's range. The test for stages comes first
    // because clamping to an upper bound of -1 is not defined.
    m_nSelectedStage = pMenu && stages > 0 ? std::clamp(pMenu->StageSelectionOf(theme), 0, stages - 1) : 0;
    gGameTimers[kTimerStagesMenu1].Start(0.0f, 1);
    gGameTimers[kTimerStagesMenu2].Start(0.0f, 1);
    gGameTimers[kTimerStagesMenu3].Reset();
    // BuildStageCard writes to these arrays at index i, so they must have their size before the
    // first card is built.
    m_aStageBarTextures.Resize(stages);
    m_aStageNames.Resize(stages);
    m_aBoxesAllowed.Resize(stages);
    if (pManager)
    {
        // The box textures are loaded before the cards, whose boxes take the grey one as they are
        // created.
        pManager->LoadGUITexture("Stage/Grey Box.dds", &m_pGreyBoxTexture, 1);
        pManager->LoadGUITexture("Stage/Green Box.dds", &m_pGreenBoxTexture, 1);
    }
    CGUILayer* pRoot = GetRoot();
    for (int i = 0; i < stages; ++i)
        BuildStageCard(i, pRoot);
    // Comes after the cards, because each card loads the bar texture of its stage.
    StartStageMenuBar(pRoot);
    if (pManager)
        pManager->LoadGUITexture("Stage/Orange Star Stage.dds", &m_pOrangeStarTexture, 1);
    BuildHeaderIcons();
    if (pManager)
    {
        // Building the cards left the manager on the last stage. The chosen one is selected again
        // before RememberedEvent, which reads the manager's current stage.
        pManager->SelectStage(m_nSelectedStage);
        pManager->SelectEvent(RememberedEvent());
    }
    m_nSelection = m_nSelectedStage;
    if (m_bEventView)
        EnterEventView();
    if (bFromResult && pManager)
        pManager->UpdateProgress();
    CreateControlHintLayer(0);
    Show();
}

// Shared by Open and ShowStageGrid: the event view uses the same menu, so its settings and lines
// have to be set up again on the way back.
void CStagesMenu::InitializeStageChoice()
{
    Initialize(u"Choose Stage");
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_HORIZONTAL | MENUF_VERTICAL | MENUF_SPATIAL | MENUF_NO_SELECTION);
    m_dwFlags |= MENUF_GRID_2X3;
    m_fTextScale = 0.0f;
    const CGameManager* pManager = Manager();
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    if (!pTheme)
        return;
    for (int i = 0; i < pTheme->m_Stages.GetSize(); ++i)
        AddLine(pTheme->m_Stages[i]->m_strDisplayName);
    if (pTheme->m_Stages.GetSize() > kStageGridCells)
        LogOnce(kLogManyStages, pTheme->m_Stages.GetSize());
}

// Selects stage i in the manager to read its name, folder and lock, and leaves it selected; Open
// restores the chosen stage after the last card.
void CStagesMenu::BuildStageCard(int i, CGUILayer* pRoot)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    const IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const float rootX = pMenu ? pMenu->m_fFrontX : 0.0f;
    const D3DXVECTOR3 vAt = StageGridPosition(i);
    if (pManager)
    {
        pManager->SelectStage(i);
        pManager->LoadEventName(m_aStageNames[i]);
    }
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    const int theme = pManager ? pManager->m_nCurrentTheme : 0;
    // An unlock event still waiting means the opening has not been shown yet. The card then starts
    // with the locked clip even though the stage is open, and PlayUnlockAnimations swaps it later.
    const bool bPending = pProfile && pProfile->HasUnlockEvent(kUnlockKindStage, theme, i);
    CGUILayer* pCard = AddOwnedLayer(pRoot);
    if (pCard)
    {
        if (pManager)
            pCard->SetVideo(pManager->m_strMapFolder +
                            ((!pStage || pStage->m_bLocked || bPending) ? "Locked.BIK" : "Unlocked.BIK"));
        PlaceLayer(*pCard, vAt.x - rootX, vAt.y, 1.0f);
        pCard->SetColor(0xFFFFFFFFu);
        if (pMenu)
            pCard->SetMask(pMenu->GetTexture(GUITEX_TWO_MAIN_MONITOR_MATTE), pRoot);
        pCard->Hide();
        // The boxes are the card's first children, which the rest of the menu counts on: an index
        // below kProgressBoxes is a box, and the child after them is the "new" marker.
        for (int k = 0; k < kProgressBoxes; ++k)
        {
            CGUILayer* pBox = CGUILayer::Create();
            if (!pBox)
                continue;
            pCard->AddChild(pBox);
            pBox->SetTexture(m_pGreyBoxTexture);
            // Box k stands (k - 4.5) * 0.0125 from the card's centre: box 0 at -0.05625, box 4 at
            // -0.00625.
            PlaceLayer(*pBox, vAt.x - rootX + (static_cast<float>(k) - 4.5f) * 0.0125f, vAt.y - 0.165f, 0.5f);
            pBox->SetColor(0x00FFFFFFu);
            pBox->Hide();
        }
        if (i == m_nSelectedStage)
            AnimateLayer(*pCard, vAt, 1.1f, 0.25f);
        m_ItemLayers.Add(pCard);
    }
    // Added even when it is null, so that a card's index stays equal to its stage's index. Loops
    // over the cards therefore test for null.
    m_aStageCards.Add(pCard);
    // The boxes of a stage whose unlocking is still to be played are held back until
    // PlayUnlockAnimations allows them.
    m_aBoxesAllowed[i] = bPending ? 0 : 1;
    if (pManager)
        pManager->LoadTexture("StageMenuBar.dds", &m_aStageBarTextures[i], 1);
}

void CStagesMenu::StartStageMenuBar(CGUILayer* pRoot)
{
    m_pStageBar = AddOwnedLayer(pRoot);
    if (!m_pStageBar)
        return;
    // The selected stage is 0 even for a theme without stages, so the index has to be tested
    // against the array.
    const bool bHasBar = m_nSelectedStage >= 0 && m_nSelectedStage < m_aStageBarTextures.GetSize();
    m_pStageBar->SetTexture(bHasBar ? m_aStageBarTextures[m_nSelectedStage] : nullptr);
    PlaceLayer(*m_pStageBar, 0.0f, -0.5f, 1.0f);
    m_pStageBar->SetColor(0xFFFFFFFFu);
    m_pStageBar->Hide();
}

void CStagesMenu::BuildHeaderIcons()
{
    const GameMenu* pMenu = GetGameMenu();
    const struct
    {
        CTextureHandle* pTexture;
        int px;
        int py;
    } icons[] = {{pMenu ? pMenu->GetTexture(GUITEX_TROPHY_STILL) : nullptr, 1120, 540},
                 {m_pOrangeStarTexture, 1049, 543}};
    for (const auto& icon : icons)
    {
        CGUILayer* pIcon = CGUILayer::Create();
        // Null is added as well, so the trophy stays at index 0 and the star at index 1.
        m_aHeaderIcons.Add(pIcon);
        if (!pIcon)
            continue;
        pIcon->SetTexture(icon.pTexture);
        pIcon->SetPixelCentre(icon.px, icon.py, 1.0f);
        pIcon->SetColor(0x00FFFFFFu);
        pIcon->m_bKeepColor = 1;
        pIcon->Hide();
        // The owned list is what keeps these layers; m_aHeaderIcons is a second reference to the
        // same ones.
        m_OwnedLayers.Add(pIcon);
    }
}

int CStagesMenu::OnActivate()
{
    CBaseMenu::OnActivate();
    const CGameManager* pManager = Manager();
    GameMenu* pMenu = GetGameMenu();
    // The stage is read again from the menu's memory for the current theme. Clamping needs at
    // least one card, hence the test for an empty list.
    if (pManager && pMenu && !m_aStageCards.IsEmpty())
        m_nSelectedStage =
            std::clamp(pMenu->StageSelectionOf(pManager->m_nCurrentTheme), 0, m_aStageCards.GetSize() - 1);
    return 0;
}

// Works on the manager's current stage, so that must be selected first. The result is a valid
// event index, or 0 when the stage has no events.
int CStagesMenu::RememberedEvent() const
{
    GameMenu* pMenu = GetGameMenu();
    const CGameManager* pManager = Manager();
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    if (!pMenu || !pStage || pStage->m_Events.IsEmpty())
        return 0;
    return std::clamp(pMenu->EventSelectionOf(pManager->m_nCurrentTheme, pManager->m_nCurrentStage), 0,
                      pStage->m_Events.GetSize() - 1);
}

int CStagesMenu::Update()
{
    UpdateTextFades();
    UpdateRetiring();
    UpdateEventCards();
    UpdateStageCards();
    // Stays 0 in the stage view, where accepting a card changes the view and starts nothing.
    int started = 0;
    if (m_bEventView)
        started = UpdateEventView();
    else
        UpdateStageView();
    GameMenu* pMenu = GetGameMenu();
    // The answer is taken when this menu put the question; an answer to another box is left for
    // whoever asked.
    if (pMenu && pMenu->IsMessageBoxAnswered() && m_bAskedLocked)
    {
        pMenu->TakeMessageBoxAnswer();
        m_bAskedLocked = 0;
    }
    return started;
}

void CStagesMenu::UpdateTextFades()
{
    // Three per second, so a full fade takes a third of a second: at 60 updates per second each
    // adds 0.05. The two texts move in opposite directions, and as Open sets both to 0, the first
    // view's text fades in too.
    const float rate = 3.0f * GUIFrameSeconds();
    const float toEvent = m_bEventView ? rate : -rate;
    m_fEventTextAlpha = std::clamp(m_fEventTextAlpha + toEvent, 0.0f, 1.0f);
    m_fStageTextAlpha = std::clamp(m_fStageTextAlpha - toEvent, 0.0f, 1.0f);
}

// A retired layer stays in the owned list, so it can finish its animation before UpdateRetiring
// destroys it.
void CStagesMenu::Retire(CGUILayer* pLayer)
{
    if (pLayer)
        m_aRetiring.Add(pLayer);
}

void CStagesMenu::UpdateRetiring()
{
    // Walked from the end, since removing an entry moves those after it.
    for (int i = m_aRetiring.GetSize() - 1; i >= 0; --i)
    {
        CGUILayer* pLayer = m_aRetiring[i];
        if (pLayer && !IsLayerIdle(*pLayer))
            continue;
        m_aRetiring.RemoveAt(i);
        // The layer leaves the owned list before it is destroyed; otherwise that list would keep a
        // pointer to a dead layer.
        const int owned = m_OwnedLayers.Find(pLayer);
        if (owned >= 0)
            m_OwnedLayers.RemoveAt(owned);
        CGUILayer::Destroy(pLayer);
    }
}

// Each card runs on its own schedule. Card 2 is shown and starts its clip at 0.95 s, and its boxes
// fade in from 1.05 s. The event view keeps calling this, so steps meant for the grid ask for
// m_bEventView.
void CStagesMenu::UpdateStageCards()
{
    CGameManager* pManager = Manager();
    GameMenu* pMenu = GetGameMenu();
    CGameTimer& cards = gGameTimers[kTimerStagesMenu1];
    CGameTimer& boxes = gGameTimers[kTimerStagesMenu2];
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    const int count = m_aStageCards.GetSize();
    for (int i = 0; i < count; ++i)
    {
        CGUILayer* pCard = m_aStageCards[i];
        if (!pCard)
            continue;
        const float t = StageCardTime(i);
        if (cards.HasPassed(t))
        {
            // In the event view the other cards are off to the side and stay silent. The random
            // pitch lies between 0.8 and 1.2.
            if (!m_bEventView || i == m_nSelectedStage)
                PlaySceneSound(kSoundStageCard, 1.0f, 0.8f + 0.4f * DCR_GetRandomUnit());
            pCard->Show();
            pCard->PlayVideo(0, 0);
        }
        const bool bNew = pTheme && i < pTheme->m_Stages.GetSize() && pTheme->m_Stages[i]->m_bHasOpenEvents;
        // A child count equal to the number of boxes means that no marker was added yet. Adding
        // one raises the count, so this happens once per card, after its clip has ended and it has
        // come to rest.
        if (cards.GetElapsedTime() > t && pCard->GetChildCount() == kProgressBoxes && !pCard->m_bPlaying &&
            bNew && IsLayerIdle(*pCard))
        {
            AddNewOverlay(*pCard, -0.1f, 0.1f, 0.6f, !m_bEventView);
            if (!m_bEventView)
                PlaySceneSound(kSoundNewMarker, 0.5f, 1.0f);
        }
        if (cards.HasPassed(t + 0.1f))
        {
            // Tied to the last card so that the score screen's history entry is removed once and
            // not by each card.
            if (i == count - 1 && pMenu && !pMenu->m_History.IsEmpty() &&
                pMenu->m_History[pMenu->m_History.GetSize() - 1] == GMS_SCORE)
                pMenu->PopHistory();
            if (pCard->GetChildCount() == kProgressBoxes + 1)
                pCard->GetChild(kProgressBoxes)->PlayVideo(0, 0);
        }
        // The boxes have a clock of their own, so ShowStageGrid can fade them in again without
        // replaying the cards' entrance.
        if (boxes.HasPassed(t + 0.1f))
            FillProgressBoxes(i);
        for (int k = 0; k < kProgressBoxes && k < pCard->GetChildCount(); ++k)
        {
            CGUILayer* pBox = pCard->GetChild(k);
            // Decided anew in each update, so the boxes vanish on entering the event view and
            // appear as soon as an unlocked card allows them.
            if (AreBoxesDrawn(i))
                pBox->Show();
            else
                pBox->Hide();
        }
    }
    cards.UpdateElapsed();
    boxes.UpdateElapsed();
}

CGUILayer* CStagesMenu::AddNewOverlay(CGUILayer& card, float dx, float dy, float fScale, bool bVisible)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pOverlay = CGUILayer::Create();
    if (!pOverlay)
        return nullptr;
    card.AddChild(pOverlay);
    // The scale also tells the kind of marker: above 0.55, like the 0.6 passed for stage cards, it
    // is a stage marker. An event marker starts its clip at once below, a stage marker does not.
    const bool bStage = fScale > 0.55f;
    if (pMenu)
    {
        pOverlay->SetVideoObject(pMenu->GetClip(bStage ? GUICLIP_NEW_STAGE_POPUP : GUICLIP_NEW_EVENT_POPUP),
                                 0);
        pOverlay->SetMask(pMenu->GetTexture(GUITEX_TWO_MAIN_MONITOR_MATTE), GetRoot());
    }
    PlaceLayer(*pOverlay, card.m_vPosition.x + dx, card.m_vPosition.y + dy, fScale);
    // A marker added during the event view starts transparent; ShowStageGrid fades it in with the
    // grid.
    pOverlay->SetColor(bVisible ? 0xFFFFFFFFu : 0x00FFFFFFu);
    if (!bStage)
        pOverlay->PlayVideo(0, 0);
    return pOverlay;
}

int CStagesMenu::CountGreenBoxes(int nStage) const
{
    const CGameManager* pManager = Manager();
    const IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const CUserStagePerformance* pRecord =
        pProfile ? pProfile->FindStageRecord(pManager->m_nCurrentTheme, nStage) : nullptr;
    // A stage without a record has no progress, so all its boxes stay grey.
    return pRecord ? ProgressBoxCount(pRecord->ProgressEarned, pRecord->ProgressPossible) : 0;
}

bool CStagesMenu::AreBoxesDrawn(int nStage) const
{
    const CGameManager* pManager = Manager();
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    if (m_bEventView || !pTheme || nStage < 0 || nStage >= pTheme->m_Stages.GetSize() ||
        nStage >= m_aBoxesAllowed.GetSize())
        return false;
    // Both must hold: the stage is open, and its unlocking, if there was one, has begun to play.
    return !pTheme->m_Stages[nStage]->m_bLocked && m_aBoxesAllowed[nStage];
}

void CStagesMenu::FillProgressBoxes(int nStage)
{
    CGUILayer* pCard = nStage < m_aStageCards.GetSize() ? m_aStageCards[nStage] : nullptr;
    if (!pCard)
        return;
    const int green = CountGreenBoxes(nStage);
    for (int k = 0; k < kProgressBoxes && k < pCard->GetChildCount(); ++k)
    {
        CGUILayer* pBox = pCard->GetChild(k);
        // With a count of 3, boxes 0 to 2 turn green and the rest grey.
        pBox->SetTexture(k + 1 <= green ? m_pGreenBoxTexture : m_pGreyBoxTexture);
        // Set to transparent before the fade, so a repeated fill fades in from nothing as the
        // first one did.
        pBox->SetColor(0x00FFFFFFu);
        pBox->FadeIn(0.5f);
    }
}

void CStagesMenu::UpdateStageView()
{
    const int before = m_nSelectedStage;
    // A selection outside the cards, such as none at all, leaves the chosen stage as it was.
    if (m_nSelection >= 0 && m_nSelection < m_aStageCards.GetSize())
        m_nSelectedStage = m_nSelection;
    PlayUnlockAnimations();
    if (m_nSelectedStage != before)
        MoveStageSelection(before);
    GameMenu* pMenu = GetGameMenu();
    // Moving between cards works during a transition or while the front clip plays, but accepting
    // and going back wait for both to end.
    if (!pMenu || pMenu->m_bTransition || (pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying))
        return;
    if (m_bAccepted && m_nSelectedStage >= 0 && m_nSelectedStage < m_aStageCards.GetSize())
    {
        PlaySceneSound(kSoundBoxConfirm, 1.0f, 1.0f);
        EnterEventView();
    }
    else if (IsBackPressed())
    {
        PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
        pMenu->SetState(GMS_THEMES, 0);
        if (CGUILayer* pFront = pMenu->m_pFrontRoot)
            PlaySegmentToMarker(*pFront, 2, 3, 0);
        PlaySceneSound(kSoundToThemes, 1.0f, 1.0f);
    }
}

// Swaps the locked clip for the unlocking one on cards whose stage has opened. A card has to be
// visible and its current clip finished, so a card that has not entered yet keeps its event for a
// later update.
void CStagesMenu::PlayUnlockAnimations()
{
    CGameManager* pManager = Manager();
    IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const CGameTheme* pTheme = pManager ? pManager->GetCurrentTheme() : nullptr;
    if (!pProfile || !pTheme)
        return;
    const int theme = pManager->m_nCurrentTheme;
    for (int i = 0; i < m_aStageCards.GetSize() && i < pTheme->m_Stages.GetSize(); ++i)
    {
        CGUILayer* pCard = m_aStageCards[i];
        if (!pCard || !pCard->m_pVideo || pCard->m_bPlaying || !pCard->m_bVisible ||
            pTheme->m_Stages[i]->m_bLocked || !pProfile->HasUnlockEvent(kUnlockKindStage, theme, i))
            continue;
        if (pCard->m_pVideo->GetName().FindNoCase("Unlocking") >= 0)
            continue;
        // The map folder is read for the manager's current stage, so stage i is selected for the
        // clip's path and the chosen one put back right after.
        pManager->SelectStage(i);
        pCard->SetVideo(pManager->m_strMapFolder + "Unlocking.BIK");
        pCard->PlayVideo(0, 0);
        pManager->SelectStage(m_nSelectedStage);
        // Taking the event keeps the clip and its sound from being played again in the next
        // update.
        pProfile->TakeUnlockEvent(kUnlockKindStage, theme, i);
        PlaySceneSound(kSoundStageOpened, 1.5f, 1.0f);
        m_aBoxesAllowed[i] = 1;
    }
}

void CStagesMenu::MoveStageSelection(int nBefore)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (nBefore >= 0 && nBefore < m_aStageCards.GetSize() && m_aStageCards[nBefore])
        AnimateLayer(*m_aStageCards[nBefore], StageGridPosition(nBefore), 1.0f, 0.25f);
    // UpdateStageView takes the new stage from a tested index, so it is in range here; the old one
    // is tested above.
    if (CGUILayer* pCard = m_aStageCards[m_nSelectedStage])
        AnimateLayer(*pCard, StageGridPosition(m_nSelectedStage), 1.1f, 0.25f);
    m_nSelection = m_nSelectedStage;
    if (pManager)
    {
        pManager->SelectStage(m_nSelectedStage);
        // Stored per theme, where Open and OnActivate find it again.
        if (pMenu)
            pMenu->StageSelectionOf(pManager->m_nCurrentTheme) = m_nSelectedStage;
    }
}

void CStagesMenu::EnterEventView()
{
    // This empties the list of selectable items; the cards themselves stay alive in the owned
    // list.
    m_ItemLayers.RemoveAll();
    for (int i = 0; i < m_aStageCards.GetSize(); ++i)
    {
        CGUILayer* pCard = m_aStageCards[i];
        if (!pCard)
            continue;
        // The chosen card grows and becomes the heading of the event view. The others slide to one
        // common place at the left, from where ShowStageGrid brings them back.
        if (i == m_nSelectedStage)
            pCard->AnimateToPixelCentre(400, 240, 1.25f, 0.5f);
        else
            AnimateLayer(*pCard, D3DXVECTOR3(-1.11f, 0.35f, 0.0f), 1.0f, 0.5f);
        if (pCard->GetChildCount() > kProgressBoxes)
            pCard->GetChild(kProgressBoxes)->FadeOut(0.5f);
    }
    m_bEventView = 1;
    BuildEventView();
    gGameTimers[kTimerStagesMenu3].Reset();
    // From here on the selection counts events instead of stages. The chosen stage is kept in
    // m_nSelectedStage.
    m_nSelection = RememberedEvent();
    // -1 matches no event, so none counts as selected yet.
    m_nSelectedEvent = -1;
}

// The way back from EnterEventView: the event layers are retired, the cards return to their cells
// and become the items again in stage order, and the selection counts stages once more.
void CStagesMenu::ShowStageGrid()
{
    GameMenu* pMenu = GetGameMenu();
    RetireEventView();
    m_ItemLayers.RemoveAll();
    InitializeStageChoice();
    const float rootX = pMenu ? pMenu->m_fFrontX : 0.0f;
    for (int i = 0; i < m_aStageCards.GetSize(); ++i)
    {
        CGUILayer* pCard = m_aStageCards[i];
        if (!pCard)
            continue;
        const D3DXVECTOR3 vAt = StageGridPosition(i);
        if (i == m_nSelectedStage)
            AnimateLayer(*pCard, vAt, 1.1f, 0.25f);
        else
            AnimateLayer(*pCard, D3DXVECTOR3(vAt.x - rootX, vAt.y, 0.0f), 1.0f, 0.5f);
        if (pCard->GetChildCount() > kProgressBoxes)
            pCard->GetChild(kProgressBoxes)->FadeIn(0.5f);
        m_ItemLayers.Add(pCard);
    }
    m_nSelection = m_nSelectedStage;
    gGameTimers[kTimerStagesMenu3].Reset();
    // Restarts the boxes' clock alone: card 0's boxes fade in again at 0.85 s, while the cards do
    // not repeat their entrance.
    gGameTimers[kTimerStagesMenu2].Start(0.0f, 1);
    m_bEventView = 0;
    m_nSelectedEvent = -1;
    PostInputScriptMark("stage-view");
}
