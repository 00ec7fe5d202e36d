/*
 * Makes the vertex and index buffers behind batched quads and hands them out through one shared
 * object. Ready builds whichever buffer is absent and fills the index buffer as it is made, since
 * the index pattern is the same for each run. Release drops both, on a device loss or through the
 * shutdown callback, and the next Ready builds them again.
 */
#include "coreengine/Graphics/Render/QuadBatchBuffers.h"

#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cstdint>
#include <vector>

namespace
{
constexpr unsigned kVerticesPerQuad = 4;
constexpr unsigned kIndicesPerQuad = 6;

// Repeats gQuadIndices once per quad, moved on by four vertices each time: quad 2 adds 8, and the
// last quad, 4095, adds 16380, which 16 bits hold.
std::vector<std::uint16_t> BatchIndices()
{
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(kQuadBatchCapacity) * kIndicesPerQuad);
    for (unsigned quad = 0; quad < kQuadBatchCapacity; ++quad)
    {
        for (const std::uint16_t index : gQuadIndices)
            indices.push_back(static_cast<std::uint16_t>(quad * kVerticesPerQuad + index));
    }
    return indices;
}

void ReleaseQuadBatchBuffersAtShutdown()
{
    CQuadBatchBuffers::Get().Release();
}
} // namespace

CQuadBatchBuffers& CQuadBatchBuffers::Get()
{
    static CQuadBatchBuffers buffers;
    return buffers;
}

bool CQuadBatchBuffers::Ready()
{
    if (m_pVertexBuffer && m_pIndexBuffer)
        return true;
    if (!m_pVertexBuffer)
    {
        m_pVertexBuffer =
            CreateRenderVertexBuffer(kQuadBatchCapacity * kVerticesPerQuad * sizeof(TRenderVertex));
        m_nBuildCount += m_pVertexBuffer ? 1 : 0;
    }
    if (!m_pIndexBuffer)
    {
        const std::vector<std::uint16_t> indices = BatchIndices();
        const auto bytes = static_cast<unsigned>(indices.size() * sizeof(indices[0]));
        m_pIndexBuffer = CreateRenderIndexBuffer(bytes);
        // An index buffer that could not be filled is dropped, so the next Ready tries again and
        // no draw uses unset indices.
        if (m_pIndexBuffer && !FillBuffer(m_pIndexBuffer, indices.data(), bytes))
            ReleaseAndClear(m_pIndexBuffer);
    }
    ListBufferHolder(this, ReleaseQuadBatchBuffersAtShutdown);
    return m_pVertexBuffer && m_pIndexBuffer;
}

void CQuadBatchBuffers::Release()
{
    ReleaseBufferPair(m_pVertexBuffer, m_pIndexBuffer);
}
