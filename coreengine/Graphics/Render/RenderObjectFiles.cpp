/*
 * Fills a render object from a game file, from memory or from a Direct3D mesh. The source is
 * checked first; then ReplaceGeometry swaps the old geometry for room of the new size, the
 * vertices and indices are copied into the CPU arrays, and UploadGeometry sends them on. Success
 * is judged by the CPU copies and not by the device buffers, so loading also works before there is
 * a device. Six indices equal to the shared quad list let a four-vertex object live in the quad
 * pool.
 */
#include "coreengine/Graphics/Render/RenderObject.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "platform/d3dx9/Mesh/D3DXMesh.h"

#include <cstring>

namespace
{
// Mesh vertices hold the position at byte 0 and the first texture coordinates at byte 24.
constexpr DWORD kMeshTextureOffset = 24;
// A position at byte 0 and two floats at byte 24 make 24 + 8 = 32 bytes the smallest vertex that
// CreateFromMesh can read without running past its end.
constexpr DWORD kMeshMinimumStride = kMeshTextureOffset + 8;

bool IsQuadIndexList(const std::uint16_t* indices)
{
    return std::memcmp(indices, gQuadIndices, sizeof(gQuadIndices)) == 0;
}

// The little-endian 16-bit indices of a checked file, converted for this machine.
void ReadIndices(const unsigned char* bytes, unsigned count, std::uint16_t* indices)
{
    // Bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234, whatever the byte order of the machine.
    for (unsigned i = 0; i < count; ++i)
        indices[i] = static_cast<std::uint16_t>(bytes[i * 2] | (bytes[i * 2 + 1] << 8));
}

// The mesh of a holder when it is one this object can copy, else null.
ID3DXMesh* ReadableMesh(const D3DXMESHDATA* pHolder)
{
    if (!pHolder || pHolder->Type != D3DXMESHTYPE_MESH || !pHolder->pMesh)
        return nullptr;
    ID3DXMesh* mesh = pHolder->pMesh;
    // CreateFromMesh reads the index buffer as 16-bit values, so a mesh with 32-bit indices is
    // turned down.
    if ((mesh->GetOptions() & D3DXMESH_32BIT) || mesh->GetNumBytesPerVertex() < kMeshMinimumStride)
        return nullptr;
    return mesh;
}
} // namespace

int CRenderObject::LoadGeometry(const String& fileName)
{
    CMemoryStream file;
    if (!LoadGameFile(fileName.c_str(), file, 1))
        return 0;
    const int loaded = LoadGeometryFromMemory(file.GetData(), file.GetSize());
    if (!loaded)
        DebugLogAt("CRenderObject::LoadGeometry", kRenderObjectLogSource, __LINE__, "%s refused",
                   fileName.c_str());
    // The object has its own copy of the vertices and indices by now, so the file's memory can go.
    file.Free();
    return loaded;
}

int CRenderObject::LoadGeometryFromMemory(const void* pData, std::size_t size)
{
    TRenderGeometryFile geometry;
    const char* reason = "";
    if (!ParseRenderGeometryFile(pData, size, &geometry, &reason))
    {
        DebugLogAt("CRenderObject::LoadGeometryFromMemory", kRenderObjectLogSource, __LINE__,
                   "Geometry refused: %s", reason);
        return 0;
    }
    const unsigned indexCount = geometry.nTriangleCount * 3;
    std::uint16_t quadIndices[6] = {};
    if (indexCount == 6)
        ReadIndices(geometry.pIndexBytes, indexCount, quadIndices);
    // A quad whose indices differ from the shared list keeps its own.
    const int allowPooled = indexCount == 6 && IsQuadIndexList(quadIndices);
    if (!IsHoldableGeometry(geometry.nVertexCount, geometry.nTriangleCount))
        return 0;
    // Without a device there are no buffers yet; the CPU copies are what counts.
    ReplaceGeometry(geometry.nVertexCount, geometry.nTriangleCount, allowPooled);
    if (!HasGeometryArrays())
        return 0;
    if (geometry.nVertexCount)
        std::memcpy(m_pVertices, geometry.pVertexBytes, geometry.nVertexCount * sizeof(TRenderVertex));
    // A pooled quad's m_pIndices points at the shared constant list, which must not be written and
    // is already known to be equal.
    if (indexCount && !m_bPooledQuad)
        ReadIndices(geometry.pIndexBytes, indexCount, m_pIndices);
    UploadGeometry(1, 1);
    return 1;
}

int CRenderObject::CreateFromMesh(const D3DXMESHDATA* pMeshHolder, const D3DXMATRIX* pMatrix)
{
    ID3DXMesh* mesh = ReadableMesh(pMeshHolder);
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!mesh || !pMatrix || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)))
        return 0;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)))
    {
        mesh->UnlockVertexBuffer();
        return 0;
    }
    const unsigned vertexCount = mesh->GetNumVertices();
    const unsigned indexCount = mesh->GetNumFaces() * 3;
    const auto* indices = static_cast<const std::uint16_t*>(indexData);
    // An index at or past the vertex count would make a draw read outside the vertices. With 4
    // vertices, index 3 passes and index 4 ends the loop; ReplaceGeometry is then not reached and
    // the object keeps its old geometry.
    bool inside = true;
    for (unsigned i = 0; i < indexCount && inside; ++i)
        inside = indices[i] < vertexCount;
    const int allowPooled = indexCount == 6 && IsQuadIndexList(indices);
    int made = inside && IsHoldableGeometry(vertexCount, mesh->GetNumFaces());
    if (made)
        ReplaceGeometry(vertexCount, mesh->GetNumFaces(), allowPooled);
    made = made && HasGeometryArrays();
    if (made)
    {
        const DWORD stride = mesh->GetNumBytesPerVertex();
        const auto* source = static_cast<const unsigned char*>(vertexData);
        for (unsigned i = 0; i < vertexCount; ++i, source += stride)
        {
            D3DXVECTOR3 position;
            std::memcpy(&position, source, sizeof(position));
            D3DXVECTOR4 transformed;
            // The w of the result is dropped without a divide, so a projective part of the matrix
            // has no effect.
            D3DXVec3Transform(&transformed, &position, pMatrix);
            float uv[2];
            std::memcpy(uv, source + kMeshTextureOffset, sizeof(uv));
            // The mesh's own normals are not read: each vertex gets the normal (0, 0, 1), opaque
            // white and zero second texture coordinates.
            m_pVertices[i] = TRenderVertex{transformed.x, transformed.y, transformed.z, 0.0f, 0.0f, 1.0f,
                                           0xFFFFFFFFu,   uv[0],         uv[1],         0.0f, 0.0f};
        }
        if (!m_bPooledQuad)
            std::memcpy(m_pIndices, indices, indexCount * sizeof(std::uint16_t));
        UploadGeometry(1, 1);
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    return made;
}
