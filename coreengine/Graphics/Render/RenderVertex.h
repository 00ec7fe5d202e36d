#pragma once

// The vertex of every render object, layer and text quad, and of the geometry file: 44 bytes, laid
// out exactly as the vertex buffers and files hold it.

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstddef>
#include <cstdint>

struct TRenderVertex
{
    float x, y, z;    // position
    float nx, ny, nz; // normal
    D3DCOLOR color;   // 0xAARRGGBB
    float u0, v0;     // texture coordinates 0
    float u1, v1;     // texture coordinates 1
};

static_assert(sizeof(TRenderVertex) == 44, "the vertex is 44 bytes in buffers and files");
static_assert(offsetof(TRenderVertex, x) == 0);
static_assert(offsetof(TRenderVertex, nx) == 12);
static_assert(offsetof(TRenderVertex, color) == 24);
static_assert(offsetof(TRenderVertex, u0) == 28);
static_assert(offsetof(TRenderVertex, u1) == 36);

// A freshly allocated vertex: at the origin, facing +z, colour 0, texture coordinates 0.
inline constexpr TRenderVertex kFreshRenderVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                  0u,   0.0f, 0.0f, 0.0f, 0.0f};

// Geometry is always an indexed triangle list with 16-bit indices.
inline constexpr unsigned kRenderIndexBytesPerTriangle = 3 * sizeof(std::uint16_t);

// The declaration every render object shares (stream 0, the fields above in order).
extern const D3DVERTEXELEMENT9 kRenderVertexElements[6];
