#pragma once

// The render-object geometry file (little-endian): magic 0xC3F00C3F, vertex count n, triangle count
// t, data size (n x 44 + t x 6), then n TRenderVertex and 3 t 16-bit indices. The file comes from
// outside: every count and size is checked against the bytes there are, sizes in 64-bit arithmetic,
// and every index against the vertex count.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TRenderVertex;

inline constexpr std::uint32_t kRenderGeometryMagic = 0xC3F00C3Fu;
inline constexpr std::size_t kRenderGeometryHeaderBytes = 16;

struct TRenderGeometryFile
{
    unsigned nVertexCount = 0;
    unsigned nTriangleCount = 0;
    const unsigned char* pVertexBytes = nullptr; // n x 44 bytes inside the checked file
    const unsigned char* pIndexBytes = nullptr;  // t x 6 bytes inside the checked file
};

// True when the bytes are one whole, consistent geometry file; otherwise false with the reason.
bool ParseRenderGeometryFile(const void* pData, std::size_t size, TRenderGeometryFile* pOut,
                             const char** pReason);

// The file of these vertices and triangles (three 16-bit indices each); empty when the counts do not
// fit the format (more than 65,536 vertices, an index past them, or indices not in threes).
std::vector<std::uint8_t> WriteRenderGeometryFile(const std::vector<TRenderVertex>& vertices,
                                                  const std::vector<std::uint16_t>& indices);
