#pragma once

#include "powder/Overlays/HUDParts.h"
#include "powder/Overlays/TempSpriteList.h"

// The scene's sprites as the HUD counts them: so many stunt icons in flight, nothing else.
class CFlyingIcons final : public CTempSpriteList
{
public:
    int CountOfKind(int nKind) const override { return nKind == kFlyingIconSpriteKind ? nFlying : 0; }
    void KillKind(int) override {}
    bool HasKind(int nKind) const override { return CountOfKind(nKind) > 0; }
    int nFlying = 0;
};
