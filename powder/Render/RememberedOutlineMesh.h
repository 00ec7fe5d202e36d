#pragma once

#include "powder/Render/OutlineTriangulation.h"

// The kept mesh (KeptOutlineMesh) of these outlines, triangulated only when the kept one was made from
// other outlines: a level loaded again reads the same outlines, and their refinement is the costliest
// step of its load. The triangulation gives the same mesh for the same points, so the kept mesh is the
// one a fresh triangulation would give. Null when the outlines give no mesh. Main thread only, like the
// triangulation; FreeTriangulationBuffer forgets the kept mesh with its outlines.
const TKeptOutlineMesh* KeptMeshOfOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines);
