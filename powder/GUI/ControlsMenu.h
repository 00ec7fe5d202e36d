#pragma once

// The controls screen (state 7): the picture of the key and pad bindings over the front monitor;
// Back returns to the settings screen.

#include "powder/GUI/BaseMenu.h"

class CControlsMenu final : public CBaseMenu
{
public:
    void Open() override;
    int Update() override;
};
