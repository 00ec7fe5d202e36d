/*
 * Converts a primitive count into the vertices or indices a draw reads.
 */
#include "platform/d3d9/core/DrawCall.h"

namespace d3d9core
{

UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Counts past this limit would overflow; the device rejects them.
    constexpr UINT kMaxPrimitives = 0x3FFFFFFFu;
    // At the limit a triangle list takes 0xBFFFFFFD vertices, which still fits 32 bits.
    if (primitiveCount > kMaxPrimitives)
        return 0;
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // The first triangle takes three vertices and each further one adds one, so 4 triangles
        // take 6.
        return primitiveCount + 2;
    default:
        return 0;
    }
}

} // namespace d3d9core
