/*
 * Keeps the CPU vertices and indices of a render object and the device buffers made from them.
 * ReplaceGeometry is the centre: it drops the old arrays and either takes a slot in the shared
 * quad pool or sets up arrays and buffers of the object's own. The shape builders then write into
 * the CPU arrays and call UploadGeometry to copy them to the device. m_bPooledQuad decides who
 * owns the arrays and which buffers are used, so it must change together with the slot and the
 * array pointers.
 */
#include "coreengine/Graphics/Render/RenderObject.h"

#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cstring>
#include <new>

namespace
{
// 16-bit indices reach 65,536 vertices; the triangle limit keeps buffer sizes well inside 32 bits.
constexpr unsigned kMaxVertices = 65536;
// 2^24 triangles of three 2-byte indices take 100,663,296 bytes.
constexpr unsigned kMaxTriangles = 1u << 24;

bool IsQuad(unsigned vertexCount, unsigned triangleCount)
{
    return vertexCount == 4 && triangleCount == 2;
}

// The order of the axes matters: U = (2, 0, 0) and V = (0, 2, 0) give the normal (0, 0, 1),
// swapped they give (0, 0, -1).
D3DXVECTOR3 FaceNormal(const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV)
{
    D3DXVECTOR3 cross;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&cross, &axisU, &axisV);
    D3DXVec3Normalize(&normal, &cross);
    return normal;
}

TRenderVertex MakeVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float u, float v)
{
    return TRenderVertex{position.x,  position.y, position.z, normal.x, normal.y, normal.z,
                         0xFFFFFFFFu, u,          v,          0.0f,     0.0f};
}
} // namespace

int CRenderObject::CreateGeometry(unsigned vertexCount, unsigned triangleCount)
{
    return ReplaceGeometry(vertexCount, triangleCount, 1);
}

bool CRenderObject::IsHoldableGeometry(unsigned vertexCount, unsigned triangleCount)
{
    return vertexCount <= kMaxVertices && triangleCount <= kMaxTriangles;
}

bool CRenderObject::HasGeometryArrays() const
{
    return (m_nVertexCount == 0 || m_pVertices) && (m_nTriangleCount == 0 || m_pIndices);
}

// Arrays of the object's own are allocated before FreeGeometry runs, so a failure there leaves the
// old geometry in place. A quad meant for the pool goes the other way round: the old geometry is
// freed first, so an object that holds a slot gives it back before it asks for one.
int CRenderObject::ReplaceGeometry(unsigned vertexCount, unsigned triangleCount, int allowPooled)
{
    if (!IsHoldableGeometry(vertexCount, triangleCount))
        return 0;
    // The shared declaration exists before anything of this object can draw.
    RenderObjectDeclaration();
    const bool pooled = allowPooled && IsQuad(vertexCount, triangleCount);
    TRenderVertex* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    if (!pooled && !AllocateArrays(vertexCount, triangleCount, vertices, indices))
        return 0;
    FreeGeometry();
    m_nVertexCount = vertexCount;
    m_nTriangleCount = triangleCount;
    if (pooled)
    {
        if (TakePooledQuad())
            return 1;
        // Every pooled quad is taken: this one gets buffers of its own and draws all the same.
        if (!AllocateArrays(vertexCount, triangleCount, vertices, indices))
        {
            // The old geometry is gone by now, so the counts must drop to zero to match the null
            // arrays.
            m_nVertexCount = 0;
            m_nTriangleCount = 0;
            return 0;
        }
    }
    m_pVertices = vertices;
    m_pIndices = indices;
    if (IsQuad(vertexCount, triangleCount))
        std::memcpy(m_pIndices, gQuadIndices, sizeof(gQuadIndices));
    const int indexBuffer = CreateIndexBuffer();
    const int vertexBuffer = CreateVertexBuffer();
    // Only the indices are worth sending: the vertices hold their fresh values until the caller
    // fills them.
    if (IsQuad(vertexCount, triangleCount))
        UploadGeometry(0, 1);
    // This speaks for the device buffers, not the arrays. Without a device a shape with vertices
    // and triangles gets 0 here although its CPU copy is ready.
    return indexBuffer || vertexBuffer;
}

// Gives both arrays or neither. The nothrow form turns a failed allocation into a null pointer,
// while a count of zero gives a null array that is no failure.
bool CRenderObject::AllocateArrays(unsigned vertexCount, unsigned triangleCount, TRenderVertex*& vertices,
                                   std::uint16_t*& indices)
{
    vertices = vertexCount ? new (std::nothrow) TRenderVertex[vertexCount] : nullptr;
    indices = triangleCount ? new (std::nothrow) std::uint16_t[static_cast<std::size_t>(triangleCount) * 3]()
                            : nullptr;
    if ((vertexCount && !vertices) || (triangleCount && !indices))
    {
        delete[] vertices;
        delete[] indices;
        vertices = nullptr;
        indices = nullptr;
        return false;
    }
    for (unsigned i = 0; i < vertexCount; ++i)
        vertices[i] = kFreshRenderVertex;
    return true;
}

int CRenderObject::TakePooledQuad()
{
    TPooledQuad* quad = CQuadPoolBuffers::Get().TakeQuad();
    if (!quad)
        return 0;
    // A pooled quad draws from its slot's buffer and the shared indices; its own buffers go.
    ReleaseOwnBuffers();
    m_bPooledQuad = 1;
    m_pQuadSlot = quad;
    m_pVertices = quad->vertices;
    // Shared by every pooled quad and never written through this pointer.
    m_pIndices = const_cast<std::uint16_t*>(gQuadIndices);
    return 1;
}

// A pooled quad's arrays belong to the pool and the shared index list, so they must not reach
// delete[]; the slot goes back instead. The counts and the object's own device buffers are not
// touched here.
void CRenderObject::FreeGeometry()
{
    if (m_bPooledQuad)
    {
        if (m_pQuadSlot)
            CQuadPoolBuffers::Get().GiveBack(m_pQuadSlot);
        m_pQuadSlot = nullptr;
        m_pVertices = nullptr;
        m_pIndices = nullptr;
        m_bPooledQuad = 0;
        return;
    }
    delete[] m_pVertices;
    delete[] m_pIndices;
    m_pVertices = nullptr;
    m_pIndices = nullptr;
}

void CRenderObject::ReleaseOwnBuffers()
{
    ReleaseAndClear(m_pVertexBuffer);
    ReleaseAndClear(m_pIndexBuffer);
}

CWGraphicsVertexBuffer* CRenderObject::GetVertexBuffer() const
{
    return m_bPooledQuad ? CQuadPoolBuffers::Get().GetVertexBuffer() : m_pVertexBuffer;
}

// The shared indices run from 0 to 3 for each quad, and this base moves them to the right slot:
// slot 3 starts at vertex 12 and draws 12 to 15.
unsigned CRenderObject::GetFirstVertex() const
{
    return m_bPooledQuad && m_pQuadSlot ? CQuadPoolBuffers::FirstVertexOf(m_pQuadSlot) : 0u;
}

CWGraphicsIndexBuffer* CRenderObject::GetIndexBuffer() const
{
    return m_bPooledQuad ? CQuadPoolBuffers::Get().GetIndexBuffer() : m_pIndexBuffer;
}

int CRenderObject::CreateVertexBuffer()
{
    RenderObjectDeclaration();
    if (m_nVertexCount == 0 || m_bPooledQuad)
        return 1;
    if (m_pVertexBuffer)
        m_pVertexBuffer->Release();
    m_pVertexBuffer = CreateRenderVertexBuffer(m_nVertexCount * static_cast<unsigned>(sizeof(TRenderVertex)));
    return m_pVertexBuffer ? 1 : 0;
}

int CRenderObject::CreateIndexBuffer()
{
    if (m_nTriangleCount == 0 || m_bPooledQuad)
        return 1;
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
    m_pIndexBuffer = CreateRenderIndexBuffer(m_nTriangleCount * kRenderIndexBytesPerTriangle);
    return m_pIndexBuffer ? 1 : 0;
}

// Returns 1 whether or not the bytes reached a buffer. The CPU arrays stay the master copy, which
// OnResetDevice sends again through here once the buffers are remade.
int CRenderObject::UploadGeometry(int vertices, int indices)
{
    if (vertices && m_bPooledQuad && m_pQuadSlot)
        CQuadPoolBuffers::Get().UploadQuad(m_pQuadSlot);
    else if (vertices && m_nVertexCount && m_pVertices)
        FillBuffer(m_pVertexBuffer, m_pVertices,
                   m_nVertexCount * static_cast<unsigned>(sizeof(TRenderVertex)));
    // The shared quad indices are in their buffer once and for all.
    if (indices && m_nTriangleCount && m_pIndices && !m_bPooledQuad)
        FillBuffer(m_pIndexBuffer, m_pIndices, m_nTriangleCount * kRenderIndexBytesPerTriangle);
    return 1;
}

// The axes are the full edges of the quad. With the centre at 0, U = (2, 0, 0) and V = (0, 2, 0)
// the corners are (-1, -1), (-1, 1), (1, 1) and (1, -1), so the shared indices split it along the
// diagonal from corner 0 to corner 2.
int CRenderObject::CreateQuad(const D3DXVECTOR3& centre, const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV)
{
    // Without a device the buffers are missing, but the CPU copy is built all the same.
    const int result = CreateGeometry(4, 2);
    // A failed allocation leaves both counts at zero, which HasGeometryArrays accepts, so the
    // vertex count is checked as well.
    if (m_nVertexCount != 4 || !HasGeometryArrays())
        return 0;
    const D3DXVECTOR3 normal = FaceNormal(axisU, axisV);
    const D3DXVECTOR3 halfU = axisU * 0.5f;
    const D3DXVECTOR3 halfV = axisV * 0.5f;
    m_pVertices[0] = MakeVertex(centre - halfU - halfV, normal, 0.0f, 0.0f);
    m_pVertices[1] = MakeVertex(centre - halfU + halfV, normal, 0.0f, 1.0f);
    m_pVertices[2] = MakeVertex(centre + halfU + halfV, normal, 1.0f, 1.0f);
    m_pVertices[3] = MakeVertex(centre + halfU - halfV, normal, 1.0f, 0.0f);
    UploadGeometry(1, 1);
    return result;
}

// Here the axes reach from the centre to the edge, so the grid is twice as long each way as a quad
// made from the same axes. For 3 columns f runs -1, 0, 1 and u runs 0, 0.5, 1. v goes from 1 in
// the first row to 0 in the last.
int CRenderObject::CreateGrid(unsigned columns, unsigned rows, const D3DXVECTOR3& centre,
                              const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV)
{
    // A single row or column has no cells, and its coordinates would divide by zero.
    if (columns < 2 || rows < 2 || static_cast<unsigned long long>(columns) * rows > kMaxVertices)
        return 0;
    // columns * rows is at most 65,536 here, so the products cannot wrap and the highest index,
    // 65,535, still fits 16 bits.
    const unsigned triangles = (columns - 1) * (rows - 1) * 2;
    // Even a 2 x 2 grid keeps indices of its own: the shared quad list winds differently.
    const int result = ReplaceGeometry(columns * rows, triangles, 0);
    if (m_nVertexCount != columns * rows || !HasGeometryArrays())
        return 0;
    const D3DXVECTOR3 normal = FaceNormal(axisU, axisV);
    unsigned written = 0;
    for (unsigned j = 0; j < rows; ++j)
    {
        const float r = (static_cast<float>(j) / static_cast<float>(rows - 1) - 0.5f) * 2.0f;
        for (unsigned i = 0; i < columns; ++i)
        {
            const float f = (static_cast<float>(i) / static_cast<float>(columns - 1) - 0.5f) * 2.0f;
            const unsigned k = j * columns + i;
            m_pVertices[k] = MakeVertex(centre + axisU * f + axisV * r, normal, (f + 1.0f) * 0.5f,
                                        1.0f - (r + 1.0f) * 0.5f);
            // The last column and the last row start no cell. In a 3 x 2 grid k = 0 gives the
            // triangles 0, 1, 3 and 1, 4, 3, and after k = 1 written is 12, three for each of the
            // 4 triangles.
            if (i + 1 < columns && j + 1 < rows)
            {
                const std::uint16_t cell[6] = {static_cast<std::uint16_t>(k),
                                               static_cast<std::uint16_t>(k + 1),
                                               static_cast<std::uint16_t>(k + columns),
                                               static_cast<std::uint16_t>(k + 1),
                                               static_cast<std::uint16_t>(k + columns + 1),
                                               static_cast<std::uint16_t>(k + columns)};
                std::memcpy(m_pIndices + written, cell, sizeof(cell));
                written += 6;
            }
        }
    }
    UploadGeometry(1, 1);
    return result;
}
