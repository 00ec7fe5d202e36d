#pragma once

// The last state of a run (19), entered once the player confirms leaving the game: after the
// menus' fade it leaves any scene still running (kept as the still behind the menus) and asks the
// program to quit.

#include "powder/GUI/BaseMenu.h"

class CEndVideoMenu final : public CBaseMenu
{
public:
    void Open() override;
    int Update() override;
};
