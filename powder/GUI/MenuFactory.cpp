/*
 * Maps a menu state to the function that creates its menu. The table starts out with the makers
 * from MakerOfBuiltMenu, SetMenuMaker exchanges single entries, and CreateMenuOfState calls the
 * entry or falls back to a placeholder where it is null. The two casts at the end find out whether
 * a created menu also offers the stage or the badge interface.
 */
#include "powder/GUI/MenuFactory.h"

#include "powder/GUI/ControlsMenu.h"
#include "powder/GUI/CreditsMenu.h"
#include "powder/GUI/EndVideoMenu.h"
#include "powder/GUI/GUIFirstMenu.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LeaderboardsTVMenu.h"
#include "powder/GUI/LevelMenu.h"
#include "powder/GUI/PauseMenu.h"
#include "powder/GUI/PlaceholderMenu.h"
#include "powder/GUI/ScoreMenuChoice.h"
#include "powder/GUI/SettingsMenu.h"
#include "powder/GUI/ShowOffMenu.h"
#include "powder/GUI/StagesMenu.h"
#include "powder/GUI/ThemeMenu.h"
#include "powder/GUI/ThemeUnlockVideoMenu.h"
#include "powder/GUI/TutorialScoreMenu.h"
#include "powder/GUI/VideoSettingsMenu.h"

#include <array>

namespace
{

// The type already fixes the menu, so the state is ignored; the parameter is there to match
// FMenuMaker. The new menu belongs to the caller.
template <typename TMenu> CBaseMenu* MakeMenu(int /*nState*/)
{
    return new TMenu;
}

// The menus built so far; the others show placeholders.
constexpr FMenuMaker MakerOfBuiltMenu(int nState)
{
    switch (nState)
    {
    case GMS_MAIN:
        return MakeMenu<CGUIFirstMenu>;
    case GMS_PAUSE:
        return MakeMenu<CPauseMenu>;
    case GMS_SETTINGS:
        return MakeMenu<CSettingsMenu>;
    case GMS_CONTROLS:
        return MakeMenu<CControlsMenu>;
    case GMS_CREDITS:
        return MakeMenu<CCreditsMenu>;
    case GMS_END_VIDEO:
        return MakeMenu<CEndVideoMenu>;
    case GMS_VIDEO_SETTINGS:
        return MakeMenu<CVideoSettingsMenu>;
    case GMS_SCORE:
        return MakeScoreMenuOfEvent;
    case GMS_TUTORIAL_SCORE:
        return MakeMenu<CTutorialScoreMenu>;
    case GMS_LEADERBOARDS:
        return MakeMenu<CLeaderboardsTVMenu>;
    case GMS_SHOW_OFF:
        return MakeMenu<CShowOffMenu>;
    case GMS_THEMES:
        return MakeMenu<CThemeMenu>;
    case GMS_LEVELS:
        return MakeMenu<CLevelMenu>;
    case GMS_STAGES:
    case GMS_EVENTS:
        return MakeMenu<CStagesMenu>;
    case GMS_THEME_UNLOCK_VIDEO:
        return MakeMenu<CThemeUnlockVideoMenu>;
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

// The initialiser is a constant expression, so the table is already filled when code that runs
// during static initialisation calls SetMenuMaker.
std::array<FMenuMaker, kGameMenuStateCount> gMenuMakers = BuiltMenuMakers();

// Doubles as the bounds check for the table. States below GMS_MAIN have a slot there but count as
// having no menu.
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
    // For a state without a built menu the restored maker is itself null, which CreateMenuOfState
    // takes as the sign to make a placeholder.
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

// A null menu gives null, just like a menu whose class does not implement the interface.
IStageMenu* AsStageMenu(CBaseMenu* pMenu)
{
    return dynamic_cast<IStageMenu*>(pMenu);
}

ITrophyBadges* AsTrophyBadges(CBaseMenu* pMenu)
{
    return dynamic_cast<ITrophyBadges*>(pMenu);
}
