#pragma once

#include "platform/d3dx9/D3DXVector.h"

// How a combo video is shown as a transient sprite of the scene.
struct TComboVideoSprite
{
    D3DXVECTOR3 vPos;
    float fLife = 0.0f;
    float fSize = 0.0f;
    float fFadeTime = 0.0f;
    int nUserValue = 0;
    float fRise = 0.0f;
    // The video flag of the sprite's text object.
    int nVideoFlag = 0;
    int nKind = 0;
};

// The game manager's player of the combo videos ("Combos/Big" ...); built with the front end's video
// playback. Null in headless runs.
class IComboVideoPlayer
{
public:
    virtual ~IComboVideoPlayer() = default;
    // Switches the player to the named video.
    virtual void SwitchTo(const char* pszVideo) = 0;
    // A transient sprite of the scene that shows the player's video.
    virtual void ShowAsTempSprite(const TComboVideoSprite& sprite) = 0;
};
