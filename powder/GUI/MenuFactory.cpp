#include "powder/GUI/MenuFactory.h"

#include "powder/GUI/GameMenu.h"
#include "powder/GUI/PlaceholderMenu.h"

namespace
{

FMenuMaker gMenuMakers[kGameMenuStateCount] = {};

bool HasMenu(int nState)
{
    return nState >= GMS_MAIN && nState < kGameMenuStateCount;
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
