#include "powder/GUI/MenuFactory.h"

#include "powder/GUI/ControlsMenu.h"
#include "powder/GUI/CreditsMenu.h"
#include "powder/GUI/EndVideoMenu.h"
#include "powder/GUI/GUIFirstMenu.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/PauseMenu.h"
#include "powder/GUI/PlaceholderMenu.h"
#include "powder/GUI/SettingsMenu.h"

namespace
{

FMenuMaker gMenuMakers[kGameMenuStateCount] = {};

bool HasMenu(int nState)
{
    return nState >= GMS_MAIN && nState < kGameMenuStateCount;
}

// The menus built so far; the other states show their placeholder.
CBaseMenu* CreateBuiltMenu(int nState)
{
    switch (nState)
    {
    case GMS_MAIN:
        return new CGUIFirstMenu;
    case GMS_PAUSE:
        return new CPauseMenu;
    case GMS_SETTINGS:
        return new CSettingsMenu;
    case GMS_CONTROLS:
        return new CControlsMenu;
    case GMS_CREDITS:
        return new CCreditsMenu;
    case GMS_END_VIDEO:
        return new CEndVideoMenu;
    default:
        return nullptr;
    }
}

} // namespace

FMenuMaker SetMenuMaker(int nState, FMenuMaker pMaker)
{
    if (!HasMenu(nState))
        return nullptr;
    FMenuMaker pBefore = gMenuMakers[nState];
    gMenuMakers[nState] = pMaker;
    return pBefore;
}

CBaseMenu* CreateMenuOfState(int nState)
{
    if (!HasMenu(nState))
        return nullptr;
    if (FMenuMaker pMaker = gMenuMakers[nState])
        return pMaker(nState);
    if (CBaseMenu* pMenu = CreateBuiltMenu(nState))
        return pMenu;
    return new CPlaceholderMenu(nState);
}

IStageMenu* AsStageMenu(CBaseMenu* pMenu)
{
    return dynamic_cast<IStageMenu*>(pMenu);
}

ITrophyBadges* AsTrophyBadges(CBaseMenu* pMenu)
{
    return dynamic_cast<ITrophyBadges*>(pMenu);
}
