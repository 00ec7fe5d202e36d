#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTempSprite;

// Where a billboard popup's sprite is and how big it looks: position (level units, with depth), size
// and scale of its picture, and alpha 0..255.
struct TBillboardPlacement
{
    D3DXVECTOR3 vPos;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float fScale = 1.0f;
    float fAlpha = 0.0f;
};

// The billboard popup sprite the billboard manager attaches to a player controller, as the controller
// moves and ends it. The in-game overlays install it; without it an attached popup is only let go.
class IControllerBillboard
{
public:
    virtual ~IControllerBillboard() = default;

    // The popup ends: its remaining life is cut to its fade time and the billboard manager forgets its
    // pending popup.
    virtual void EndPopup(CTempSprite* pSprite) = 0;
    virtual TBillboardPlacement GetPlacement(const CTempSprite* pSprite) = 0;
    virtual void SetPlacement(CTempSprite* pSprite, const D3DXVECTOR3& vPos, float fAlpha) = 0;
};

// Installs the billboard access (null removes it); returns the previous one.
IControllerBillboard* SetControllerBillboard(IControllerBillboard* pBillboard);
IControllerBillboard* GetControllerBillboard();
