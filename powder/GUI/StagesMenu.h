#pragma once

// The stage choice of the current world (up to six video cards with progress boxes) and, for the
// chosen stage, the event view: its events as video cards with their titles and stars, a star pyramid
// of the selected event, its trophy icons, the stage arrows and the mini leaderboard. Newly opened
// stages play their unlock here; a locked stage can be looked into, but its events refuse to start.
// The menu decides no lock itself: the progress walk sets the flags it shows.
//
// StagesMenu.cpp holds the stage view, StagesMenuEvents.cpp the event view, StagesMenuDraw.cpp the
// texts drawn over the layers.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/MenuFactory.h"

class CGameLevelData;
class CTextureHandle;
class CUserLevelPerformance;

class CStagesMenu final : public CBaseMenu, public IStageMenu, public ITrophyBadges
{
public:
    static constexpr int kProgressBoxes = 10;
    static constexpr int kPyramidStars = 6;

    CStagesMenu() = default;
    ~CStagesMenu() override;

    void Open() override;
    int Update() override;
    void ShowTrophyInfo(int nIndex) override;
    void Render(float fAlpha) override;
    int OnActivate() override;

    // --- IStageMenu
    int IsEventMode() const override { return m_bEventView; }
    void SetEventMode(int bEventMode) override { m_bEventView = bEventMode; }
    int GetSelectedStage() const override { return m_nSelectedStage; }
    void SetSelectedStage(int nStage) override { m_nSelectedStage = nStage; }
    void OpenStageChoice() override { ShowStageGrid(); }
    // --- ITrophyBadges: the selected event's trophy icons in the event view.
    const DynArray<CGUILayer*>* GetTrophyBadges() override
    {
        return m_bEventView ? &m_aTrophyIcons : nullptr;
    }

    void ShowStageGrid();
    void EnterEventView();

    // What tests read.
    int GetSelectedEvent() const { return m_nSelectedEvent; }
    const DynArray<CGUILayer*>& GetStageCards() const { return m_aStageCards; }
    const DynArray<CGUILayer*>& GetEventCards() const { return m_aEventCards; }
    const DynArray<CGUILayer*>& GetPyramidStars() const { return m_aStarBoxes; }
    const DynArray<CGUILayer*>& GetEventExtras() const { return m_aEventExtras; }
    const String& GetStageName(int i) const { return m_aStageNames[i]; }
    int GetStageCount() const { return m_aStageCards.GetSize(); }
    // The boxes of a stage that are green (the progress earned in tenths).
    int CountGreenBoxes(int nStage) const;
    // Progress boxes drawn for the stage: unlocked and the stage view shown.
    bool AreBoxesDrawn(int nStage) const;

private:
    // --- Stage view (StagesMenu.cpp)
    void BuildStageCard(int i, CGUILayer* pRoot);
    void StartStageMenuBar(CGUILayer* pRoot);
    void BuildHeaderIcons();
    void InitializeStageChoice();
    void UpdateTextFades();
    void UpdateRetiring();
    void UpdateStageCards();
    void FillProgressBoxes(int nStage);
    void UpdateStageView();
    void PlayUnlockAnimations();
    void MoveStageSelection(int nBefore);
    CGUILayer* AddNewOverlay(CGUILayer& card, float dx, float dy, float fScale, bool bVisible);
    void Retire(CGUILayer* pLayer);

    // --- Event view (StagesMenuEvents.cpp)
    void BuildEventView();
    void BuildEventCard(int i, CGUILayer* pRoot);
    void BuildEventExtras(CGUILayer* pRoot);
    void SelectEventCard(int i);
    void BuildTrophyIcons();
    void RetireEventView();
    void RetireTrophyIcons();
    void UpdateEventCards();
    int UpdateEventView();
    bool WaitForFirstSelection();
    void SpinPyramid();
    void UpdateTrophyTips();
    void ChangeStage(int nStage);
    // The activated line (-1: none) starts the selected event; back, the board request.
    int ActOnEventView(int nActivated, int bSelectionChanged);
    const CGameLevelData* EventData(int i) const;
    const CUserLevelPerformance* LevelRecord(int i) const;
    int RememberedEvent() const;

    // --- Texts (StagesMenuDraw.cpp)
    void DrawEventInfo(float fAlpha);
    // The selected event's best score and its second result (combo, stunts or time) with their labels.
    void DrawEventResults(const CGameLevelData& event, float fAlpha);
    void DrawTrophyNames(float fAlpha);
    void DrawStarTargets(const CGameLevelData& event);

    float m_fStageTextAlpha = 0.0f;
    float m_fEventTextAlpha = 0.0f;
    DynArray<String> m_aStageNames;
    DynArray<CGUILayer*> m_aEventCards;
    DynArray<CGUILayer*> m_aEventExtras;
    DynArray<CGUILayer*> m_aRetiring;
    DynArray<CGUILayer*> m_aStarBoxes;
    DynArray<CGUILayer*> m_aStageCards;
    DynArray<CGUILayer*> m_aTrophyIcons;
    int m_nShownTrophyTip = -1;
    DynArray<CTextureHandle*> m_aStageBarTextures;
    CGUILayer* m_pStageBar = nullptr;
    CTextureHandle* m_pOrangeStarTexture = nullptr;
    CTextureHandle* m_pGreyBoxTexture = nullptr;
    CTextureHandle* m_pGreenBoxTexture = nullptr;
    DynArray<CGUILayer*> m_aHeaderIcons;
    int m_nSelectedStage = 0;
    int m_nSelectedEvent = -1;
    int m_bEventView = 0;
    // Boxes shown per stage (after an unlock plays, or once the stage is open).
    DynArray<int> m_aBoxesAllowed;
    int m_bAskedLocked = 0;
};

// The texts of the event information block.
// A star target: "Complete Level" for 0, whole coins for Diz Eduvor Oruzivoz, stunts with separators
// for Freestyle and Master Shots, points in thousands ("999K") or millions ("2.5M") otherwise.
String StarTargetText(int nTargetType, int nTarget);
// A best time in milliseconds as minutes and seconds ("2:05").
String BestTimeText(unsigned nMilliseconds);
// Where the second result line starts, left of the root's x: French needs more room.
float SecondResultLineOffset(int nLanguage);
