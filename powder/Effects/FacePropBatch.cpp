#include "powder/Effects/FacePropBatch.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "powder/Effects/JellyClipOn.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr unsigned kQuadVertices = 4;
constexpr unsigned kQuadIndices = 6;
// 16-bit indices address this many quads in one draw.
constexpr std::size_t kMostQuadsPerDraw = (std::numeric_limits<std::uint16_t>::max() + 1u) / kQuadVertices;

// A prop draws with the batch when it shows a picture through a quad of its own.
bool IsBatchable(const CJellyClipOn& prop)
{
    const CRenderObject* pObject = prop.GetRenderObject();
    return prop.GetTexture() && !prop.GetVideo() && prop.GetEffect() && pObject &&
           pObject->GetVertexCount() == kQuadVertices && pObject->GetVertices() && pObject->GetIndices();
}
} // namespace

void CFacePropBatch::Add(CJellyClipOn& prop)
{
    m_Props.push_back(&prop);
}

void CFacePropBatch::Draw(CWGraphicsDevice& device)
{
    if (CJellyClipOn::AreHidden())
    {
        m_Props.clear();
        return;
    }
    // Each picture's props next to each other, pictures in the order they first came.
    std::vector<CTextureHandle*> pictures;
    const auto rankOf = [&pictures](const CJellyClipOn* pProp)
    {
        CTextureHandle* pPicture = IsBatchable(*pProp) ? pProp->GetTexture() : nullptr;
        const auto at = std::find(pictures.begin(), pictures.end(), pPicture);
        return static_cast<std::size_t>(at - pictures.begin());
    };
    for (const CJellyClipOn* pProp : m_Props)
    {
        if (rankOf(pProp) == pictures.size())
            pictures.push_back(IsBatchable(*pProp) ? pProp->GetTexture() : nullptr);
    }
    std::stable_sort(m_Props.begin(), m_Props.end(),
                     [&rankOf](const CJellyClipOn* a, const CJellyClipOn* b)
                     { return rankOf(a) < rankOf(b); });
    for (std::size_t nFirst = 0; nFirst < m_Props.size();)
    {
        std::size_t nEnd = nFirst + 1;
        const std::size_t nRank = rankOf(m_Props[nFirst]);
        while (nEnd < m_Props.size() && nEnd - nFirst < kMostQuadsPerDraw && rankOf(m_Props[nEnd]) == nRank)
            ++nEnd;
        DrawGroup(device, nFirst, nEnd);
        nFirst = nEnd;
    }
    m_Props.clear();
}

void CFacePropBatch::DrawGroup(CWGraphicsDevice& device, std::size_t nFirst, std::size_t nEnd)
{
    CJellyClipOn& first = *m_Props[nFirst];
    CBaseEffect* pEffect = first.GetEffect();
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    D3DXHANDLE hBatch = pEffect && IsBatchable(first) ? pEffect->GetTechniqueByName("PropBatch") : nullptr;
    if (!hBatch || !pGraphics || !pGraphics->GetRenderObjectDeclaration())
    {
        // One by one with the props' own technique (a batch drawn before may have chosen its own).
        for (std::size_t i = nFirst; i < nEnd; ++i)
        {
            if (CBaseEffect* pOwn = m_Props[i]->GetEffect())
                pOwn->SetTechnique(pOwn->GetTechnique(0));
            m_Props[i]->Render();
        }
        return;
    }
    m_Vertices.clear();
    m_Indices.clear();
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const CJellyClipOn& prop = *m_Props[i];
        const CRenderObject& quad = *prop.GetRenderObject();
        const auto nBase = static_cast<std::uint16_t>(m_Vertices.size());
        for (unsigned v = 0; v < kQuadVertices; ++v)
        {
            TRenderVertex vertex = quad.GetVertices()[v];
            vertex.x = prop.m_vCenter.x;
            vertex.y = prop.m_vCenter.y;
            vertex.z = 0.0f;
            vertex.nx = prop.m_vAxisX.x * prop.m_fWidth;
            vertex.ny = prop.m_vAxisX.y * prop.m_fWidth;
            vertex.nz = 0.0f;
            vertex.u1 = prop.m_vAxisY.x * prop.m_fHeight;
            vertex.v1 = prop.m_vAxisY.y * prop.m_fHeight;
            m_Vertices.push_back(vertex);
        }
        for (unsigned k = 0; k < kQuadIndices; ++k)
            m_Indices.push_back(static_cast<std::uint16_t>(nBase + quad.GetIndices()[k]));
    }
    pEffect->SetTechnique(hBatch);
    const D3DXMATRIX worldViewProjection = first.GetRenderObject()->GetMatrices().worldViewProjection;
    pEffect->SetMatrix(pEffect->GetParameterByName("WorldViewProj"), &worldViewProjection);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), first.GetTexture());
    device.SetVertexDeclaration(pGraphics->GetRenderObjectDeclaration());
    UINT nPasses = 0;
    if (!pEffect->Begin(&nPasses, kEffectNoSaving))
        return;
    for (UINT nPass = 0; nPass < nPasses; ++nPass)
    {
        pEffect->BeginPass(nPass);
        device.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(m_Vertices.size()),
                                      static_cast<UINT>(m_Indices.size() / 3), m_Indices.data(),
                                      D3DFMT_INDEX16, m_Vertices.data(), sizeof(TRenderVertex));
        pEffect->EndPass();
    }
    pEffect->End();
}
