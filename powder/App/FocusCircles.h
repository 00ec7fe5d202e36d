#pragma once

#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "platform/d3dx9/D3DXVector.h"

// What the focus blur keeps sharp, gathered by the game manager each frame: positions are normalised
// screen positions (0..1, y downwards).
struct TFocusCircleInputs
{
    // The focus amount, 0..1: no circle at 0.
    float fFocus = 0.0f;
    D3DXVECTOR2 vCentre{0.0f, 0.0f};
    // Size factor of the first circle.
    float fFactor = 1.0f;
    // The open popup is attached to an object at that place.
    bool bAttached = false;
    D3DXVECTOR2 vAttached{0.0f, 0.0f};
    // The round's tutorial element is still running (with an attached object only).
    bool bTutorialRunning = false;
    // A training that teaches the air strike points at its nearest Drobble.
    bool bTrainingCircle = false;
    D3DXVECTOR2 vTrainingCentre{0.0f, 0.0f};
};

// The circles: the focus around its centre, widened towards the popup's object and circled there
// too, the corner where a running tutorial talks, and a training's Drobble; each (x, y, radius, 1.0).
TAlphaCircles BuildFocusCircles(const TFocusCircleInputs& inputs);
