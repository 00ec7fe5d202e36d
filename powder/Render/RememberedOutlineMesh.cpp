/*
 * Compares the given outlines with those stored beside the single kept mesh, and triangulates into
 * that same mesh when they differ.
 */
#include "powder/Render/RememberedOutlineMesh.h"

#include <cstring>

namespace
{
// Bit for bit: a point that differs in any bit may move the refinement.
bool SameOutlines(const DynArray<DynArray<D3DXVECTOR2>>& a, const DynArray<DynArray<D3DXVECTOR2>>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int n = 0; n < a.GetSize(); ++n)
    {
        const int nPoints = a[n].GetSize();
        if (nPoints != b[n].GetSize())
            return false;
        // memcmp needs valid pointers even for zero bytes, so empty outlines skip it.
        if (nPoints > 0 && std::memcmp(a[n].GetData(), b[n].GetData(),
                                       static_cast<std::size_t>(nPoints) * sizeof(D3DXVECTOR2)) != 0)
            return false;
    }
    return true;
}
} // namespace

const TKeptOutlineMesh* KeptMeshOfOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines)
{
    TKeptOutlineMesh& mesh = KeptOutlineMesh();
    if (!mesh.outlines.IsEmpty() && SameOutlines(mesh.outlines, outlines))
        return &mesh;
    // Emptied before the triangulation writes: after a failure no stored outlines can match
    // leftover vertices and indices.
    mesh.outlines.Resize(0);
    if (!TriangulateOutlines(outlines, mesh.vertices, mesh.indices))
        return nullptr;
    mesh.outlines = outlines;
    return &mesh;
}
