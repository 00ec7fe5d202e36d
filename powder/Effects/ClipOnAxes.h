#pragma once

#include "platform/d3dx9/D3DXVector.h"

// The axis Y that goes with a clip-on's axis X: a quarter turn anticlockwise. A fitted face's axis X
// runs to its right, so this axis points out of the body, which is where the pictures' tops go (the
// clip-on effects draw a picture's top at +Y).
inline D3DXVECTOR2 ClipOnAxisYFor(const D3DXVECTOR2& vAxisX)
{
    return D3DXVECTOR2(-vAxisX.y, vAxisX.x);
}
