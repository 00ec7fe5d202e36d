#pragma once

// The menu manager's answer to the player controllers: while a menu is active (any state but an event
// in play, or the pause overlay up) no gameplay input is read and no launch is made. The mouse speed
// is the player's setting; the resting stick keeps its default.

#include "powder/Player/ControllerFrontEnd.h"

class GameMenu;

class CGameControllerFrontEnd final : public IControllerFrontEnd
{
public:
    explicit CGameControllerFrontEnd(const GameMenu& menu) : m_Menu(menu) {}

    int IsInputBlocked() override;
    int IsLaunchLocked() override;
    void ClearPlaybackAimHint() override {}
    float GetMouseSpeed() override;
    int IsStickReleaseOn() override { return 1; }

private:
    const GameMenu& m_Menu;
};
