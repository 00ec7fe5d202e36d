#pragma once

#include "powder/GUI/BaseMenu.h"

// The level menu has the base's behaviour only: it builds nothing, draws nothing and answers 0.
class CLevelMenu final : public CBaseMenu
{
public:
    void Open() override {}
    int Update() override { return 0; }
    void Render(float) override {}
};
