/*
 * Applies one matrix to a run of vectors laid out at byte strides. Each public function only picks
 * the single-vector transform and passes it to one shared loop, which copies an element in,
 * transforms it and copies the result out. The element results therefore match those of the
 * single-vector functions.
 */
#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <cstddef>
#include <cstring>

namespace
{
// Strided records need not be aligned for the vector type, so elements are copied in and out
// rather than read through a cast pointer.
template <typename Out, typename In, typename Transform>
Out* TransformArray(Out* pOut, unsigned outStride, const In* pV, unsigned inStride, const D3DXMATRIX* pM,
                    unsigned n, Transform transform)
{
    // Byte pointers, because the strides count bytes and not elements.
    auto* out = reinterpret_cast<unsigned char*>(pOut);
    const auto* in = reinterpret_cast<const unsigned char*>(pV);
    // With n = 0 nothing is read or written and pOut is still returned.
    for (unsigned i = 0; i < n; ++i)
    {
        In source;
        // The index is widened before the multiplication, so with a 64-bit size_t large offsets do
        // not wrap at 32 bits: element 100000000 at stride 48 starts at byte 4800000000.
        std::memcpy(&source, in + static_cast<std::size_t>(i) * inStride, sizeof(In));
        Out result;
        transform(&result, &source, pM);
        // Writes sizeof(Out) bytes and leaves the rest of the record untouched. In-place use
        // relies on this write staying within the record just read.
        std::memcpy(out + static_cast<std::size_t>(i) * outStride, &result, sizeof(Out));
    }
    return pOut;
}
} // namespace

// Each result takes 16 bytes against 8 read, so records transformed in place need a stride of at
// least 16.
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec2Transform);
}

D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                         unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec2TransformCoord);
}

D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                          unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec2TransformNormal);
}

// Here 12 bytes are read and 16 written per element, so in-place records need at least 16 bytes
// each.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec3Transform);
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                         unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec3TransformCoord);
}

D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                          unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec3TransformNormal);
}

D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR4* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n)
{
    return TransformArray(pOut, OutStride, pV, VStride, pM, n, D3DXVec4Transform);
}
