#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

// Outline polygons cut into a quality triangle mesh: a constrained Delaunay triangulation of the
// outlines' edges, refined until no triangle has an angle below about 20.7 degrees. The first outline
// is the outer boundary, every further one a hole. Outlines are closed rings of points (the last
// point joins the first); a trailing copy of the first point, repeated points and outlines of fewer
// than three distinct points are left out.
//
// Main thread only: the edge list, the triangulation's storage and the mesh arrays are kept from call
// to call (FreeTriangulationBuffer frees them), and the triangulation is not reentrant.

// 16-bit indices address this many vertices; meshes that need more are refused.
inline constexpr int kMaxMeshVertices = 65535;

// The mesh's vertices (the outlines' points and the points the refinement added) and its triangles,
// three indices each. 1 on success; 0 with both outputs empty when there is no usable outer outline,
// the mesh would need more than kMaxMeshVertices vertices, or the outlines could not be triangulated
// (the reason is logged). Crossing outlines are triangulated through their crossing points.
int TriangulateOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines, DynArray<D3DXVECTOR2>& vertices,
                        DynArray<unsigned long>& indices);
// The same for one outline without holes.
int TriangulatePolygon(const D3DXVECTOR2* pPoints, int nCount, DynArray<D3DXVECTOR2>& vertices,
                       DynArray<unsigned long>& indices);
// Arrays kept like the edge list, for a caller that copies the mesh on at once: a large mesh's arrays
// fresh from the system cost a page fault per page every time. Written through KeptMeshOfOutlines
// (RememberedOutlineMesh.h) only, which keeps the outlines they are the mesh of beside them.
struct TKeptOutlineMesh
{
    DynArray<D3DXVECTOR2> vertices;
    DynArray<unsigned long> indices;
    // The outlines that gave the arrays; empty when the arrays hold no mesh.
    DynArray<DynArray<D3DXVECTOR2>> outlines;
};
TKeptOutlineMesh& KeptOutlineMesh();
// Frees the kept edge lists, mesh arrays and triangulation storage; the next triangulation makes them
// again.
void FreeTriangulationBuffer();
// Whether the kept edge list exists (for tests of its life).
bool HasTriangulationBuffer();

// A point strictly inside the polygon by the even-odd rule (a closed ring of nCount points); false when
// the polygon encloses no area.
bool FindInteriorPoint(const D3DXVECTOR2* pPoints, int nCount, D3DXVECTOR2& vInside);
