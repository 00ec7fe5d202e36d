#include "coreengine/Graphics/Render/QuadBatch.h"

#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/QuadBatchBuffers.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <cstdint>

namespace
{
thread_local CQuadBatch* gOpenBatch = nullptr;

// The row-vector product as the vertex programs form it: each row scaled by its coordinate, summed
// in row order, so a corner lands where a draw of its own would put it.
void PlaceCorner(TRenderVertex& corner, const D3DXMATRIX& m)
{
    const float x = corner.x;
    const float y = corner.y;
    const float z = corner.z;
    corner.x = x * m._11 + y * m._21 + z * m._31 + m._41;
    corner.y = x * m._12 + y * m._22 + z * m._32 + m._42;
    corner.z = x * m._13 + y * m._23 + z * m._33 + m._43;
}

void DrawPasses(CWGraphicsDevice& device, CBaseEffect& effect, UINT vertexCount)
{
    DrawInEveryPass(
        effect, kEffectNoSaving,
        [&] { device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, vertexCount / 2); });
}

} // namespace

bool IsAffineMatrix(const D3DXMATRIX& matrix)
{
    return matrix._14 == 0.0f && matrix._24 == 0.0f && matrix._34 == 0.0f && matrix._44 == 1.0f;
}

CQuadBatch::~CQuadBatch()
{
    ForgetHeldDraws(*this);
    LetGoOfKey();
}

CQuadBatch* CQuadBatch::Open()
{
    return gOpenBatch;
}

void CQuadBatch::Start(const TKey& key, D3DXHANDLE worldViewProjection)
{
    LetGoOfKey();
    // A layer let go of before the flush leaves its effect and texture to the run.
    key.pEffect->AddRef();
    if (key.pTexture)
        key.pTexture->AddRef();
    m_Key = key;
    m_hWorldViewProj = worldViewProjection;
    m_Vertices.clear();
    HoldDraws(*this);
}

bool CQuadBatch::Add(const TRenderVertex (&corners)[4], const D3DXMATRIX& worldViewProjection)
{
    if (!IsAffineMatrix(worldViewProjection))
        return false;
    for (const TRenderVertex& corner : corners)
    {
        m_Vertices.push_back(corner);
        PlaceCorner(m_Vertices.back(), worldViewProjection);
    }
    return true;
}

void CQuadBatch::Flush()
{
    // The run's own device and effect calls below must not come back here.
    ForgetHeldDraws(*this);
    if (IsEmpty())
        return;
    const auto vertexCount = static_cast<UINT>(m_Vertices.size());
    CWGraphicsVertexDeclaration* declaration = RenderObjectDeclaration();
    CWGraphicsDevice* device = CurrentDeviceWrapper();
    CBaseEffect* effect = m_Key.pEffect;
    CQuadBatchBuffers& buffers = CQuadBatchBuffers::Get();
    if (device && declaration && buffers.Ready() &&
        FillBuffer(buffers.VertexBuffer(), m_Vertices.data(), vertexCount * sizeof(TRenderVertex)))
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        effect->SetMatrix(m_hWorldViewProj, &identity);
        device->SetStreamSource(0, buffers.VertexBuffer(), 0, sizeof(TRenderVertex));
        device->SetIndices(buffers.IndexBuffer());
        device->SetVertexDeclaration(declaration);
        // The caller may have chosen another technique since the run began; the run keeps its own.
        const D3DXHANDLE current = effect->GetCurrentTechnique();
        if (current != m_Key.technique)
            effect->SetTechnique(m_Key.technique);
        DrawPasses(*device, *effect, vertexCount);
        if (current != m_Key.technique)
            effect->SetTechnique(current);
    }
    m_Vertices.clear();
    LetGoOfKey();
}

void CQuadBatch::LetGoOfKey()
{
    if (m_Key.pEffect)
        m_Key.pEffect->Release();
    ReleaseTextureHandle(&m_Key.pTexture);
    m_Key = TKey{};
}

CQuadBatchScope::CQuadBatchScope()
{
    if (gOpenBatch)
        return;
    gOpenBatch = &m_Batch;
    m_bOwnsOpen = true;
}

CQuadBatchScope::~CQuadBatchScope()
{
    if (!m_bOwnsOpen)
        return;
    m_Batch.Flush();
    gOpenBatch = nullptr;
}
