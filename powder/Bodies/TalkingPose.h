#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CPowderGroup;

// The direction a clinging body sways in while it talks, from the mean binding point m of its bound
// balls and the seconds it has talked: (-m.y, m.x) plus a wobble along m, at speed 200. Zero when the
// two cancel. False, and nothing written, when no ball of the group is bound.
bool ComputeTalkingSway(const CPowderGroup& group, D3DXVECTOR2* pDirection);
