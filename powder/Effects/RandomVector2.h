#pragma once

#include "platform/d3dx9/D3DXVector.h"

// A 2-vector of random direction whose length is uniform in [0, 0.5) (not its area density), from
// the free random generator (two draws: the length, then the angle).
D3DXVECTOR2 DCR_GetRandomVector2();
