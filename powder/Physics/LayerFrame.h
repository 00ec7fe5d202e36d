#pragma once

#include "platform/d3dx9/D3DXVector.h"

// Where the level's main picture layer lies in level units: its centre and half size. Outline pixels
// and animation keys are mapped onto it.
struct TLayerFrame
{
    D3DXVECTOR2 vCentre{960.0f, 540.0f};
    D3DXVECTOR2 vHalfSize{960.0f, 540.0f};
};
