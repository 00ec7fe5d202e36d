/*
 * Reads and writes the binary form of a render object's geometry. Parsing copies nothing: it
 * checks the header, then the sizes, then each index, and hands back pointers into the caller's
 * bytes. Each check relies on the ones before it, so their order matters. Writing applies the same
 * limits first and yields an empty vector when the geometry breaks one.
 */
#include "coreengine/Graphics/Render/RenderGeometryFile.h"

#include "coreengine/Graphics/Render/RenderVertex.h"

#include <cstring>

namespace
{
// What a render object can hold: 16-bit indices reach 65,536 vertices.
constexpr std::uint32_t kMaxVertices = 65536;

// Builds the value from single bytes, so neither the alignment of p nor the byte order of the
// processor matters.
std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool Refuse(const char** pReason, const char* reason)
{
    if (pReason)
        *pReason = reason;
    return false;
}
} // namespace

bool ParseRenderGeometryFile(const void* pData, std::size_t size, TRenderGeometryFile* pOut,
                             const char** pReason)
{
    const auto* bytes = static_cast<const unsigned char*>(pData);
    if (!bytes || size < kRenderGeometryHeaderBytes)
        return Refuse(pReason, "shorter than its header");
    if (ReadU32(bytes) != kRenderGeometryMagic)
        return Refuse(pReason, "wrong magic");
    const std::uint64_t n = ReadU32(bytes + 4);
    const std::uint64_t t = ReadU32(bytes + 8);
    const std::uint64_t stated = ReadU32(bytes + 12);
    // Both counts are below 2^32, so this 64-bit sum cannot overflow. One quad, with 4 vertices
    // and 2 triangles, gives 4 x 44 + 2 x 6 = 188.
    const std::uint64_t expected = n * sizeof(TRenderVertex) + t * kRenderIndexBytesPerTriangle;
    if (n > kMaxVertices)
        return Refuse(pReason, "more vertices than 16-bit indices reach");
    if (stated != expected)
        return Refuse(pReason, "data size differs from the counts");
    // The first check made size at least the header's, so the subtraction cannot wrap. Equality
    // here also keeps the index loop below inside the data.
    if (size - kRenderGeometryHeaderBytes != expected)
        return Refuse(pReason, "file size differs from the data size");
    const unsigned char* indexBytes = bytes + kRenderGeometryHeaderBytes + n * sizeof(TRenderVertex);
    for (std::uint64_t i = 0; i < t * 3; ++i)
    {
        const unsigned index = indexBytes[i * 2] | (static_cast<unsigned>(indexBytes[i * 2 + 1]) << 8);
        // With no vertices, any index is refused, so only a file without triangles passes with n
        // at 0.
        if (index >= n)
            return Refuse(pReason, "an index is outside the vertices");
    }
    // Filled only after the last check, so a refused file leaves pOut untouched. The pointers stay
    // valid only as long as the caller's bytes do.
    if (pOut)
    {
        pOut->nVertexCount = static_cast<unsigned>(n);
        pOut->nTriangleCount = static_cast<unsigned>(t);
        pOut->pVertexBytes = bytes + kRenderGeometryHeaderBytes;
        pOut->pIndexBytes = indexBytes;
    }
    return true;
}

std::vector<std::uint8_t> WriteRenderGeometryFile(const std::vector<TRenderVertex>& vertices,
                                                  const std::vector<std::uint16_t>& indices)
{
    // Exactly 65,536 vertices are allowed, because the highest 16-bit index, 65,535, then names
    // the last one.
    if (vertices.size() > kMaxVertices || indices.size() % 3 != 0)
        return {};
    for (std::uint16_t index : indices)
    {
        if (index >= vertices.size())
            return {};
    }
    const auto nVertices = static_cast<std::uint32_t>(vertices.size());
    const auto nTriangles = static_cast<std::uint32_t>(indices.size() / 3);
    std::vector<std::uint8_t> bytes;
    AppendU32(bytes, kRenderGeometryMagic);
    AppendU32(bytes, nVertices);
    AppendU32(bytes, nTriangles);
    AppendU32(bytes, nVertices * static_cast<std::uint32_t>(sizeof(TRenderVertex)) + nTriangles * 6);
    const std::size_t nAt = bytes.size();
    bytes.resize(nAt + vertices.size() * sizeof(TRenderVertex));
    // Vertices go out as they lie in memory, while the indices below are split into low and high
    // byte.
    std::memcpy(bytes.data() + nAt, vertices.data(), vertices.size() * sizeof(TRenderVertex));
    for (std::uint16_t index : indices)
    {
        bytes.push_back(static_cast<std::uint8_t>(index & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(index >> 8));
    }
    return bytes;
}
