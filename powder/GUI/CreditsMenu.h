#pragma once

// The credits screen (state 18), opened from the settings screen: the credits roll over the front
// monitor with its own music. A key or pad button that goes down while it runs (Escape, Enter, START,
// BACK) or the roll's end returns to the settings screen; a key still held from the screen before
// does not.

#include "powder/GUI/BaseMenu.h"

class CCreditsMenu final : public CBaseMenu
{
public:
    ~CCreditsMenu() override;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;

private:
    bool WantsToLeave() const;
};
