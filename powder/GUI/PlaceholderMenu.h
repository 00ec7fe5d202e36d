#pragma once

// The menu a state shows until its own menu is built: the state's name as its caption, one line for
// every place the menu leads to (another state, an event start, the end of the event) and Back where
// that menu goes back. The stage choice (11) and the event choice (12) list the catalogue's stages and
// events and answer the manager as its stage menu.

#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/MenuFactory.h"

class CPlaceholderMenu : public CBaseMenu, public IStageMenu, public ITrophyBadges
{
public:
    explicit CPlaceholderMenu(int nState);

    void Open() override;
    int Update() override;

    // --- IStageMenu (states 11 and 12)
    int IsEventMode() const override { return m_bEventMode; }
    void SetEventMode(int bEventMode) override { m_bEventMode = bEventMode; }
    int GetSelectedStage() const override { return m_nSelectedStage; }
    void SetSelectedStage(int nStage) override { m_nSelectedStage = nStage; }
    void OpenStageChoice() override;
    // --- ITrophyBadges: a placeholder shows none.
    const DynArray<CGUILayer*>* GetTrophyBadges() override { return nullptr; }

    int GetPlaceholderState() const { return m_nState; }
    // The line's action, as the table of the state names it (tests read it).
    int GetLineCount() const { return m_Actions.GetSize(); }

private:
    struct TAction
    {
        int nKind = 0;
        int nValue = 0;
    };
    void AddAction(const char* pszText, int nKind, int nValue);
    void AddCatalogueLines();
    void Perform(const TAction& action);
    void GoBack();

    int m_nState = 0;
    int m_bEventMode = 0;
    int m_nSelectedStage = 0;
    int m_bAskingToQuit = 0;
    DynArray<TAction> m_Actions;
};

// The name a state's placeholder shows ("Main Menu", "Stages", ...); "State n" for the others.
const char* GetMenuStateName(int nState);
