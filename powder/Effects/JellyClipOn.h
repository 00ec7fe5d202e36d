#pragma once

struct D3DXVECTOR2;

// A clip-on sprite of a soft body (a bomb's LED), as far as the powder balls call it so far; built
// with the visual effects.
class CJellyClipOn
{
public:
    CJellyClipOn() = default;
    virtual ~CJellyClipOn() = default;
    CJellyClipOn(const CJellyClipOn&) = delete;
    CJellyClipOn& operator=(const CJellyClipOn&) = delete;

    void Release();
    // Follows the owner: along the given direction, or along its own anchors when it is null.
    void UpdatePlacement(const D3DXVECTOR2* pDirection);
};

// Gives a clip-on back to the clip-on pool.
void FreeClipOn(CJellyClipOn* pClipOn);
