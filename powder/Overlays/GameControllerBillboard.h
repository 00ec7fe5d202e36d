#pragma once

#include "powder/Player/ControllerBillboard.h"

// A popup sprite held by a player controller, as the game's billboard manager moves and ends it: the
// sprite's position, its picture's size and scale, and its colour's alpha.
class CGameControllerBillboard final : public IControllerBillboard
{
public:
    void EndPopup(CTempSprite* pSprite) override;
    TBillboardPlacement GetPlacement(const CTempSprite* pSprite) override;
    void SetPlacement(CTempSprite* pSprite, const D3DXVECTOR3& vPos, float fAlpha) override;
};
