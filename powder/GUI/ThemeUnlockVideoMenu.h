#pragma once

// Waits for the front root's clip with the music silenced, parks the clip on its second segment and
// goes to the world choice at once. Nothing in the game enters it.

#include "powder/GUI/BaseMenu.h"

class CThemeUnlockVideoMenu final : public CBaseMenu
{
public:
    void Open() override;
    int Update() override;

private:
    int m_bLeft = 0;
};
