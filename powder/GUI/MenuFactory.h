#pragma once

// Where the menu manager gets the menu of a state it enters. Each concrete menu installs the maker of
// its state; a state whose menu is not built yet gets a placeholder that names the state, offers a
// line for every state its menu leads to and goes back where that menu would.

#include "coreengine/Templates/DynArray.h"

class CBaseMenu;
class CGUILayer;

using FMenuMaker = CBaseMenu* (*)(int nState);

// Installs the maker of the state's menu (null: the built menu again, or the placeholder where none is
// built yet); returns the one before.
// States outside the enumeration are refused (null returned, nothing installed).
FMenuMaker SetMenuMaker(int nState, FMenuMaker pMaker);
// A new menu for the state, or null for the states without a menu (0 and the unused 1 and 2).
CBaseMenu* CreateMenuOfState(int nState);

// What the manager needs of the stage menu (states 11 and 12): its event mode, its selected stage and
// the switch back to the stage choice.
class IStageMenu
{
public:
    virtual ~IStageMenu() = default;
    virtual int IsEventMode() const = 0;
    virtual void SetEventMode(int bEventMode) = 0;
    virtual int GetSelectedStage() const = 0;
    virtual void SetSelectedStage(int nStage) = 0;
    // Rebuilds the menu as the stage choice of the current theme.
    virtual void OpenStageChoice() = 0;
};

// The stage menu behind a menu of the manager, or null.
IStageMenu* AsStageMenu(CBaseMenu* pMenu);

// The trophy badges a menu shows (the score screens', the stage menu's in its event mode), over which
// the gamepad cursor steps.
class ITrophyBadges
{
public:
    virtual ~ITrophyBadges() = default;
    // The badges, or null while the menu shows none.
    virtual const DynArray<CGUILayer*>* GetTrophyBadges() = 0;
};

// The badges behind a menu of the manager, or null.
ITrophyBadges* AsTrophyBadges(CBaseMenu* pMenu);
