#include "powder/Render/CutOutMesh.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "powder/Lines/OutlineFile.h"
#include "powder/Render/RememberedOutlineMesh.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr float kPictureWidth = 1920.0f;
constexpr float kPictureHeight = 1080.0f;
constexpr float kMeshDepth = -5.0f;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

constexpr unsigned kQuadVertices = 4;
constexpr unsigned kMaxIndexedVertices = 65536;

// The point of the quad (corners as a full-screen layer lays them: 0 bottom left, 2 top right, 3 top
// left) at fractions fx across and fy down from its top left corner; position, texture coordinates and
// colour move with it. Along one edge a point depends on that edge's fraction alone, so rectangles
// that meet share their corners bit for bit.
TRenderVertex PointOfQuad(const TRenderVertex* pCorners, float fx, float fy)
{
    const TRenderVertex& topLeft = pCorners[3];
    const TRenderVertex& topRight = pCorners[2];
    const TRenderVertex& bottomLeft = pCorners[0];
    const auto at = [fx, fy](float origin, float across, float down)
    { return origin + fx * (across - origin) + fy * (down - origin); };
    TRenderVertex vertex = topLeft;
    vertex.x = at(topLeft.x, topRight.x, bottomLeft.x);
    vertex.y = at(topLeft.y, topRight.y, bottomLeft.y);
    vertex.z = at(topLeft.z, topRight.z, bottomLeft.z);
    vertex.u0 = at(topLeft.u0, topRight.u0, bottomLeft.u0);
    vertex.v0 = at(topLeft.v0, topRight.v0, bottomLeft.v0);
    vertex.u1 = at(topLeft.u1, topRight.u1, bottomLeft.u1);
    vertex.v1 = at(topLeft.v1, topRight.v1, bottomLeft.v1);
    return vertex;
}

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
    const TKeptOutlineMesh* pMesh = KeptMeshOfOutlines(outlines);
    if (!pMesh)
        return 0;
    const DynArray<D3DXVECTOR2>& points = pMesh->vertices;
    const DynArray<unsigned long>& indices = pMesh->indices;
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

int CCutOutMesh::BuildFromRects(const CGraphicsLayer& layer, const std::vector<TTexelRect>& rects,
                                unsigned nWidth, unsigned nHeight, float fLargestTexelsPerPixel)
{
    const TRenderVertex* pCorners = layer.GetVertices();
    if (rects.empty() || !pCorners || layer.GetVertexCount() != kQuadVertices || nWidth == 0 ||
        nHeight == 0 || rects.size() * kQuadVertices > kMaxIndexedVertices)
        return 0;
    // Only a quad laid out as a full-screen layer's (texture left to right from corner 3 to 2, top to
    // bottom from 3 to 0) is cut by its texels.
    if (!(pCorners[3].u0 < pCorners[2].u0 && pCorners[3].v0 < pCorners[0].v0))
        return 0;
    const auto nRects = static_cast<unsigned>(rects.size());
    ReplaceGeometry(nRects * kQuadVertices, nRects * 2, 0);
    if (m_nVertexCount != nRects * kQuadVertices || m_nTriangleCount != nRects * 2 || !HasGeometryArrays())
        return 0;
    const float fWidth = static_cast<float>(nWidth);
    const float fHeight = static_cast<float>(nHeight);
    for (unsigned i = 0; i < nRects; ++i)
    {
        const TTexelRect& r = rects[i];
        const float left = static_cast<float>(r.x0) / fWidth;
        const float right = static_cast<float>(r.x1) / fWidth;
        const float top = static_cast<float>(r.y0) / fHeight;
        const float bottom = static_cast<float>(r.y1) / fHeight;
        TRenderVertex* pQuad = m_pVertices + i * kQuadVertices;
        pQuad[0] = PointOfQuad(pCorners, left, bottom);
        pQuad[1] = PointOfQuad(pCorners, right, bottom);
        pQuad[2] = PointOfQuad(pCorners, right, top);
        pQuad[3] = PointOfQuad(pCorners, left, top);
        const auto first = static_cast<std::uint16_t>(i * kQuadVertices);
        const std::uint16_t quad[6] = {
            first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
            first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 3)};
        std::copy(std::begin(quad), std::end(quad), m_pIndices + i * 6);
    }
    UploadGeometry(1, 1);
    m_fLargestTexelsPerPixel = fLargestTexelsPerPixel;
    return 1;
}

void CCutOutMesh::RenderInPlaceOf(const CGraphicsLayer& layer)
{
    SetEffect(layer.GetEffect());
    SetTexture(layer.GetTexture());
    Render(1);
}
