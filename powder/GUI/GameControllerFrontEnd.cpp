#include "powder/GUI/GameControllerFrontEnd.h"

#include "powder/App/GameSettings.h"
#include "powder/GUI/GameMenu.h"

int CGameControllerFrontEnd::IsInputBlocked()
{
    return m_Menu.IsMenuActive();
}

// Nothing else forbids a launch: the lock is the input block.
int CGameControllerFrontEnd::IsLaunchLocked()
{
    return m_Menu.IsMenuActive();
}

float CGameControllerFrontEnd::GetMouseSpeed()
{
    return gGameSettings.MouseSpeed;
}
