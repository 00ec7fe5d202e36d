#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTempSprite;

// What the camera reads of the sprite it orbits (camera mode 4): where it is, what kind it is, and how
// long it has left against its fade-out time. The overlays' temporary sprite implements it; tests use
// a fake.
class ICameraFocusSprite
{
public:
    virtual D3DXVECTOR3 GetFocusPosition() const = 0;
    virtual int GetFocusKind() const = 0;
    // Seconds the sprite has left to live, and the seconds its fade-out takes: once the first is below
    // the second the sprite fades out.
    virtual float GetRemainingLife() const = 0;
    virtual float GetFadeOutTime() const = 0;

protected:
    ~ICameraFocusSprite() = default;
};

// The camera's view of a temporary sprite held by its forward-declared name. It lives beside the
// temporary sprite; null for a null sprite.
const ICameraFocusSprite* CameraFocusOf(const CTempSprite* pSprite);
