#pragma once

#include "platform/d3dx9/D3DXVector.h"

// A unit 3-vector in a uniformly random direction, from the free random generator (two draws).
D3DXVECTOR3 DCR_GetRandomUnitVector3();
