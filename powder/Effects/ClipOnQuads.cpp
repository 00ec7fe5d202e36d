/*
 * Collects single clip-on quads into one vertex and index list and draws the list in one call per
 * effect pass. HasCopyableQuad must hold before AppendClipOnQuad, which reads the clip-on's render
 * object without checks. The caller owns both lists, and DrawClipOnQuads sends them with the
 * matrix of one clip-on.
 */
#include "powder/Effects/ClipOnQuads.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "powder/Effects/JellyClipOn.h"

namespace
{
constexpr unsigned kQuadIndices = 6;
} // namespace

bool HasCopyableQuad(const CJellyClipOn& clipOn)
{
    const CRenderObject* pObject = clipOn.GetRenderObject();
    return pObject && pObject->GetVertexCount() == kClipOnQuadVertices && pObject->GetVertices() &&
           pObject->GetIndices();
}

void AppendClipOnQuad(const CJellyClipOn& clipOn, std::vector<TRenderVertex>& vertices,
                      std::vector<std::uint16_t>& indices)
{
    const CRenderObject& quad = *clipOn.GetRenderObject();
    // The second quad starts at vertex 4, so its index 2 becomes 6. The base has 16 bits, so a
    // list must stay within kMostClipOnQuadsPerDraw quads or indices wrap round to the first ones.
    const auto nBase = static_cast<std::uint16_t>(vertices.size());
    for (unsigned v = 0; v < kClipOnQuadVertices; ++v)
    {
        // The four vertices get the same rectangle; fields not overwritten below keep the values
        // of the quad's own corner.
        TRenderVertex vertex = quad.GetVertices()[v];
        vertex.x = clipOn.m_vCenter.x;
        vertex.y = clipOn.m_vCenter.y;
        vertex.z = 0.0f;
        vertex.nx = clipOn.m_vAxisX.x * clipOn.m_fWidth;
        vertex.ny = clipOn.m_vAxisX.y * clipOn.m_fWidth;
        vertex.nz = 0.0f;
        vertex.u1 = clipOn.m_vAxisY.x * clipOn.m_fHeight;
        vertex.v1 = clipOn.m_vAxisY.y * clipOn.m_fHeight;
        vertices.push_back(vertex);
    }
    for (unsigned k = 0; k < kQuadIndices; ++k)
        indices.push_back(static_cast<std::uint16_t>(nBase + quad.GetIndices()[k]));
}

bool CanDrawClipOnQuads()
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    return pGraphics && pGraphics->GetRenderObjectDeclaration();
}

void DrawClipOnQuads(CWGraphicsDevice& device, CBaseEffect& effect, const CJellyClipOn& first,
                     const std::vector<TRenderVertex>& vertices, const std::vector<std::uint16_t>& indices)
{
    if (!CanDrawClipOnQuads() || !first.GetRenderObject() || indices.empty())
        return;
    // One matrix serves the whole batch, so the quads in it must share the first clip-on's view
    // and projection.
    const D3DXMATRIX worldViewProjection = first.GetRenderObject()->GetMatrices().worldViewProjection;
    effect.SetMatrix(effect.GetParameterByName("WorldViewProj"), &worldViewProjection);
    device.SetVertexDeclaration(GetGraphicsDevice()->GetRenderObjectDeclaration());
    DrawInEveryPass(effect, kEffectNoSaving,
                    [&]
                    {
                        // 10 quads make 40 vertices, 60 indices and 20 triangles.
                        device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0,
                                                      static_cast<UINT>(vertices.size()),
                                                      static_cast<UINT>(indices.size() / 3), indices.data(),
                                                      D3DFMT_INDEX16, vertices.data(), sizeof(TRenderVertex));
                    });
}
