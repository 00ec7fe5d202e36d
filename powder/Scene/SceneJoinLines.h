#pragma once

#include "coreengine/Templates/DynArray.h"

class CLineObject;
class GridHolder;

// Joins the closed outlines of still lines that touch along an edge: where an edge of one runs back
// along an edge of the other within 4 level-scale units, the two entry corners meet at their midpoint
// and the doubled edges are marked removed and taken out of the grid (when given), so the two
// outlines act as one. Animated and open lines are left alone.
void JoinTouchingOutlines(DynArray<CLineObject*>& lines, float fLevelScale, GridHolder* pGrid);
