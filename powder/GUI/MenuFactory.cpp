#include "powder/GUI/MenuFactory.h"

#include "powder/GUI/GameMenu.h"
#include "powder/GUI/GenericScoreMenu.h"
#include "powder/GUI/PlaceholderMenu.h"

#include <array>

namespace
{

// The menus built so far; the others show placeholders.
constexpr FMenuMaker MakerOfBuiltMenu(int nState)
{
    switch (nState)
    {
    case GMS_SCORE:
        return MakeGenericScoreMenu;
    default:
        return nullptr;
    }
}

constexpr auto BuiltMenuMakers()
{
    std::array<FMenuMaker, kGameMenuStateCount> makers{};
    for (int i = 0; i < kGameMenuStateCount; ++i)
        makers[static_cast<std::size_t>(i)] = MakerOfBuiltMenu(i);
    return makers;
}

std::array<FMenuMaker, kGameMenuStateCount> gMenuMakers = BuiltMenuMakers();

bool HasMenu(int nState)
{
    return nState >= GMS_MAIN && nState < kGameMenuStateCount;
}

} // namespace

FMenuMaker SetMenuMaker(int nState, FMenuMaker pMaker)
{
    if (!HasMenu(nState))
        return nullptr;
    FMenuMaker pBefore = gMenuMakers[static_cast<std::size_t>(nState)];
    gMenuMakers[static_cast<std::size_t>(nState)] = pMaker ? pMaker : MakerOfBuiltMenu(nState);
    return pBefore;
}

CBaseMenu* CreateMenuOfState(int nState)
{
    if (!HasMenu(nState))
        return nullptr;
    if (FMenuMaker pMaker = gMenuMakers[static_cast<std::size_t>(nState)])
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
