#pragma once

// How the engine's renderers begin an effect: nothing is saved and put back at its end, since every
// draw sets the states it needs itself.

#include "platform/d3dx9/Effect/D3DXEffectCommon.h"

inline constexpr DWORD kEffectNoSaving = D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESHADERSTATE;
