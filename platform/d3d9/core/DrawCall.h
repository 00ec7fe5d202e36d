#pragma once

// One validated draw as the device hands it to the backend.

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Formats.h"

namespace d3d9core
{

struct DrawCall
{
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT vertexCount = 0; // vertices or indices the primitives take
    bool indexed = false;
    UINT startVertex = 0;
    INT baseVertex = 0;
    UINT startIndex = 0;
    bool instanced = false; // an indexed draw with a stream marked D3DSTREAMSOURCE_INDEXEDDATA
    UINT instanceCount = 1;

    // User-pointer draws: stream 0's vertices and the indices come from here instead of buffers.
    const BYTE* userVertices = nullptr;
    UINT userVertexBytes = 0;
    UINT userStride = 0;
    const BYTE* userIndices = nullptr;
    UINT userIndexBytes = 0;
    D3DFORMAT indexFormat = D3DFMT_INDEX16;
};

// Vertices (or indices) that `primitiveCount` primitives of `type` take; 0 for an unknown type.
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

} // namespace d3d9core
