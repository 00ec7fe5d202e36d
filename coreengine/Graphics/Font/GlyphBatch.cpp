/*
 * Gathers glyph quads from all fonts in one shared array and draws them together. The count of
 * waiting quads decides where the next one lands, and both a flush and a discard put it back to
 * zero. The vertex declaration is made when a flush first needs it and kept until its device shuts
 * down.
 */
#include "coreengine/Graphics/Font/GlyphBatch.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/ReleaseAndClear.h"

namespace
{
struct TGlyphBatch
{
    TGlyphVertex vertices[kGlyphBatchQuads * kGlyphQuadVertices];
    int count = 0;
    // The declaration and the device it was made on; the device's shutdown gives it back.
    CWGraphicsVertexDeclaration* pDeclaration = nullptr;
    CGraphicsDevice* pOwner = nullptr;
};

TGlyphBatch gGlyphBatch;

void ReleaseGlyphDeclaration()
{
    ReleaseAndClear(gGlyphBatch.pDeclaration);
    gGlyphBatch.pOwner = nullptr;
}

CWGraphicsVertexDeclaration* GlyphDeclaration(CGraphicsDevice* pDevice)
{
    // The owner is compared too, since a declaration made on one device cannot serve another.
    if (gGlyphBatch.pOwner == pDevice && gGlyphBatch.pDeclaration)
        return gGlyphBatch.pDeclaration;
    static const D3DVERTEXELEMENT9 kElements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    CWGraphicsVertexDeclaration* declaration = nullptr;
    if (!pDevice->GetDeviceWrapper()->CreateVertexDeclaration(kElements, &declaration))
        return nullptr;
    gGlyphBatch.pDeclaration = declaration;
    gGlyphBatch.pOwner = pDevice;
    // Shutdown forgets its list once it has called it, so each newly made declaration registers
    // the release again.
    pDevice->AddCacheHolder(&ReleaseGlyphDeclaration);
    return declaration;
}
} // namespace

void AddGlyphQuad(float x, float y, float z, float w, float h, float left, float top, float right,
                  float bottom)
{
    TGlyphVertex* v = gGlyphBatch.vertices + gGlyphBatch.count * kGlyphQuadVertices;
    const TGlyphVertex a{x, y, z, left, top};
    const TGlyphVertex b{x + w, y, z, right, top};
    const TGlyphVertex c{x, y + h, z, left, bottom};
    const TGlyphVertex d{x + w, y + h, z, right, bottom};
    // Triangles a-b-c and c-b-d share the edge b-c and wind the same way, so culling treats both
    // alike.
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = c;
    v[4] = b;
    v[5] = d;
    // Drawing at 128 keeps room for the next call: the last quad, index 127, fills vertices 762 to
    // 767 of 768.
    if (++gGlyphBatch.count == kGlyphBatchQuads)
        FlushGlyphBatch();
}

void FlushGlyphBatch()
{
    if (gGlyphBatch.count == 0)
        return;
    CGraphicsDevice* device = GetGraphicsDevice();
    CWGraphicsDevice* wrapper = device ? device->GetDeviceWrapper() : nullptr;
    CWGraphicsVertexDeclaration* declaration = wrapper ? GlyphDeclaration(device) : nullptr;
    if (declaration)
    {
        wrapper->SetVertexDeclaration(declaration);
        wrapper->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(gGlyphBatch.count * 2),
                                 gGlyphBatch.vertices, sizeof(TGlyphVertex));
    }
    // Emptied even when nothing could be drawn; a full batch left as it was would make the next
    // quad land past the array.
    gGlyphBatch.count = 0;
}

void DiscardGlyphBatch()
{
    gGlyphBatch.count = 0;
}

int GetGlyphBatchCount()
{
    return gGlyphBatch.count;
}

const TGlyphVertex* GetGlyphBatchVertices()
{
    return gGlyphBatch.vertices;
}
