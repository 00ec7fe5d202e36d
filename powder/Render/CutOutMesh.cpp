#include "powder/Render/CutOutMesh.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "powder/Lines/OutlineFile.h"
#include "powder/Render/OutlineTriangulation.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr float kPictureWidth = 1920.0f;
constexpr float kPictureHeight = 1080.0f;
constexpr float kMeshDepth = -5.0f;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

String OutlineFileName(const String& base, int n)
{
    String name;
    name.Format("%s%d.XML", base.c_str(), n);
    return name;
}
} // namespace

TRenderVertex CutOutVertex(const D3DXVECTOR2& vPixel, float fScale)
{
    TRenderVertex vertex = kFreshRenderVertex;
    vertex.x = (vPixel.x - 1.0f) * fScale;
    vertex.y = (kPictureHeight + 1.0f - vPixel.y) * fScale;
    vertex.z = kMeshDepth;
    vertex.nx = 0.0f;
    vertex.ny = 0.0f;
    vertex.nz = 1.0f;
    vertex.color = kOpaqueWhite;
    vertex.u0 = (vPixel.x - 1.0f) * (1.0f / kPictureWidth);
    vertex.v0 = (vPixel.y - 1.0f) * (1.0f / kPictureHeight);
    return vertex;
}

int CCutOutMesh::LoadOutlines(const String& imagePath)
{
    if (!FileExists(imagePath.c_str()))
        return 0;
    const int nDot = imagePath.ReverseFind('.');
    const String base = nDot >= 0 ? imagePath.Left(nDot) : imagePath;
    DynArray<DynArray<D3DXVECTOR2>> outlines;
    // The numbering is contiguous: the first missing file ends the list.
    for (int n = 0; n == 0 || FileExists(OutlineFileName(base, n).c_str()); ++n)
    {
        DynArray<D3DXVECTOR2>* pOutline = outlines.AddNew();
        if (!pOutline)
            return 0;
        int nCount = 0;
        int nColour = 0;
        LoadOutline(OutlineFileName(base, n), *pOutline, nCount, nColour);
        // The loader closed the polygon with a copy of its first point.
        if (!pOutline->IsEmpty())
            pOutline->Resize(pOutline->GetSize() - 1);
    }
    const float fScale = gGlobalPointerToScene ? gGlobalPointerToScene->m_fLevelScale : 1.0f;
    if (!BuildFromOutlines(outlines, fScale))
    {
        DEBUG_LOG_AT("the render mask \"%s\" gave no mesh; the level keeps its plain front",
                     imagePath.c_str());
        return 0;
    }
    return 1;
}

int CCutOutMesh::BuildFromOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines, float fScale)
{
    TKeptOutlineMesh& mesh = KeptOutlineMesh();
    const DynArray<D3DXVECTOR2>& points = mesh.vertices;
    const DynArray<unsigned long>& indices = mesh.indices;
    if (!TriangulateOutlines(outlines, mesh.vertices, mesh.indices))
        return 0;
    const unsigned nTriangles = static_cast<unsigned>(indices.GetSize() / 3);
    // Indices of its own even for two triangles: the shared quads wind their own way. Without a device
    // the mesh has its arrays only, and its buffers come with the device.
    const unsigned nVertices = static_cast<unsigned>(points.GetSize());
    ReplaceGeometry(nVertices, nTriangles, 0);
    if (m_nVertexCount != nVertices || m_nTriangleCount != nTriangles || !HasGeometryArrays())
        return 0;
    for (int i = 0; i < points.GetSize(); ++i)
        m_pVertices[i] = CutOutVertex(points[i], fScale);
    for (int i = 0; i < indices.GetSize(); ++i)
        m_pIndices[i] = static_cast<std::uint16_t>(indices[i] & 0xFFFFu);
    UploadGeometry(1, 1);
    return 1;
}

void CCutOutMesh::RenderInPlaceOf(const CGraphicsLayer& layer)
{
    SetEffect(layer.GetEffect());
    SetTexture(layer.GetTexture());
    Render(1);
}
