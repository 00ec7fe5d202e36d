/*
 * Manages a render object's pool record, effect, texture and drawing. SetEffect looks up the
 * parameter handles once, and SetParameters later fills those that are not null from the matrices
 * GetMatrices joins. Render draws the object at once, from its own buffers or the shared quad
 * buffers. RenderIntoOpenBatch instead hands a pooled quad's corners to the open batch, and when
 * it returns false the quad still has to be drawn by itself. The record pool and the quad slots
 * are used under one lock, since the loader thread works on them too.
 */
#include "coreengine/Graphics/Render/RenderObject.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

// Covers this class only. A derived class inherits operator new and may be larger, which is why
// Alloc checks the size again at run time.
static_assert(sizeof(CRenderObject) <= kRenderObjectRecordBytes, "a render object fits a pool record");
static_assert(alignof(CRenderObject) <= alignof(TRenderObjectRecord));

namespace
{
// Only the uniqueness of the numbers matters, not their order against other memory, so a relaxed
// increment is enough.
std::atomic<unsigned> gNextObjectNumber{0};
std::atomic<bool> gOversizeLogged{false};

constexpr DWORD kTextureStages = 8;

// The handle of a parameter the effect's draws read; null for one they never read, so that each draw
// does not set it.
D3DXHANDLE ParameterItReads(CBaseEffect* pEffect, const char* name)
{
    D3DXHANDLE parameter = pEffect ? pEffect->GetParameterByName(name) : nullptr;
    return parameter && pEffect->IsParameterRead(parameter) ? parameter : nullptr;
}
} // namespace

CBaseRenderObject::~CBaseRenderObject() = default;

// Because operator new is noexcept, a null from here makes the new expression yield null without
// running the constructor, so callers must test the result.
void* CRenderObject::Alloc(std::size_t size) noexcept
{
    if (size > sizeof(TRenderObjectRecord))
    {
        // The exchange returns the earlier value, so only the first oversize request is logged,
        // whichever thread makes it.
        if (!gOversizeLogged.exchange(true))
            DebugLogAt("CRenderObject::Alloc", kRenderObjectLogSource, __LINE__,
                       "An object of %zu bytes does not fit a record of %zu", size,
                       sizeof(TRenderObjectRecord));
        return nullptr;
    }
    // The lock covers the first-use initialisation as well, so two threads cannot both set the
    // pool up.
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (!gRenderObjectPool.IsInitialised() && !gRenderObjectPool.Init(kRenderObjectPoolSize, 0))
        return nullptr;
    return gRenderObjectPool.Allocate(1);
}

void CRenderObject::Free(void* pObject) noexcept
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    gRenderObjectPool.Free(pObject, 1);
}

CRenderObject::CRenderObject() : m_nObjectNumber(gNextObjectNumber.fetch_add(1, std::memory_order_relaxed))
{
    D3DXMatrixIdentity(&m_matWorld);
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->AddRenderObject(this);
}

CRenderObject::~CRenderObject()
{
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->RemoveRenderObject(this);
    // Unbinding comes before the releases, while the object still has the texture and buffers the
    // device may be bound to.
    UnbindFromDevice();
    ReleaseTextureHandle(&m_pTexture);
    FreeGeometry();
    ReleaseOwnBuffers();
    ReleaseEffect();
}

void CRenderObject::UnbindFromDevice()
{
    // An object let go of on the loader thread leaves the bindings alone: the main thread may be
    // between binding its own draw's textures and buffers and drawing. The device's hold on a bound
    // texture keeps it alive until the next draw binds another.
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!device || !graphics->OnDrawingThread())
        return;
    for (DWORD stage = 0; stage < kTextureStages; ++stage)
        device->SetTexture(stage, nullptr);
    // A pooled quad's buffers are the pool's, bound for the other quads' draws.
    if (m_bPooledQuad)
        return;
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
}

int CRenderObject::LoadEffect(const String& name)
{
    // The old effect goes before the new one is looked up, so a failed load leaves the object
    // without an effect.
    ReleaseEffect();
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CBaseEffect* effect = graphics ? graphics->GetEffect(name) : nullptr;
    if (!effect)
        return 0;
    SetEffect(effect);
    // The cache's reference for this caller; the object keeps the one SetEffect took.
    effect->Release();
    return 1;
}

int CRenderObject::SetEffectClone(CBaseEffect* pEffect)
{
    ReleaseEffect();
    CBaseEffect* copy = nullptr;
    if (!pEffect || !pEffect->Clone(&copy) || !copy)
        return 0;
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->AddEffect(copy);
    SetEffect(copy);
    // Gives back the reference Clone returned, now that SetEffect has taken the object's own.
    copy->Release();
    return 1;
}

int CRenderObject::SetEffect(CBaseEffect* pEffect)
{
    // The new reference is taken before the old one is released. Setting the effect the object
    // already holds would otherwise risk destroying it in between.
    if (pEffect)
        pEffect->AddRef();
    ReleaseEffect();
    m_pEffect = pEffect;
    m_hBaseTexture = ParameterItReads(pEffect, "BaseTexture");
    m_hWorld = ParameterItReads(pEffect, "World");
    m_hView = ParameterItReads(pEffect, "View");
    m_hProjection = ParameterItReads(pEffect, "Projection");
    m_hWorldViewProj = ParameterItReads(pEffect, "WorldViewProj");
    m_hWorldView = ParameterItReads(pEffect, "WorldView");
    m_hCamPos = ParameterItReads(pEffect, "CamPos");
    return pEffect ? 1 : 0;
}

void CRenderObject::ReleaseEffect()
{
    ReleaseAndClear(m_pEffect);
}

int CRenderObject::LoadTexture(const String& name)
{
    // The slot's handle is given back before the load replaces it.
    ReleaseTextureHandle(&m_pTexture);
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics)
        return 0;
    graphics->LoadTexture(name, &m_pTexture, 1, D3DFMT_UNKNOWN);
    // Success is judged by the slot itself, which was emptied above, so a failed load leaves the
    // object without a texture.
    return m_pTexture ? 1 : 0;
}

int CRenderObject::SetTexture(CTextureHandle* pHandle)
{
    // As in SetEffect, the reference comes first so that setting the current texture again cannot
    // destroy it.
    if (pHandle)
        pHandle->AddRef();
    ReleaseTextureHandle(&m_pTexture);
    m_pTexture = pHandle;
    return pHandle ? 1 : 0;
}

// The graphics device must exist. Vectors are rows here, so the product runs world, then view,
// then projection; another order would place the object wrongly.
CRenderObject::TMatrices CRenderObject::GetMatrices() const
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    TMatrices matrices;
    graphics->GetViewMatrix(&matrices.view);
    graphics->GetProjectionMatrix(&matrices.projection);
    D3DXMatrixMultiply(&matrices.worldView, &m_matWorld, &matrices.view);
    D3DXMatrixMultiply(&matrices.worldViewProjection, &matrices.worldView, &matrices.projection);
    return matrices;
}

void CRenderObject::SetParameters(int setBaseTexture)
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    // Without a texture or a handle the effect keeps the base texture it was last given.
    if (setBaseTexture && m_pTexture && m_hBaseTexture)
        m_pEffect->SetTextureHandle(m_hBaseTexture, m_pTexture);
    const TMatrices matrices = GetMatrices();
    const std::pair<D3DXHANDLE, const D3DXMATRIX*> settings[] = {
        {m_hWorld, &m_matWorld},
        {m_hView, &matrices.view},
        {m_hProjection, &matrices.projection},
        {m_hWorldViewProj, &matrices.worldViewProjection},
        {m_hWorldView, &matrices.worldView}};
    for (const auto& [parameter, matrix] : settings)
    {
        if (parameter)
            m_pEffect->SetMatrix(parameter, matrix);
    }
    if (m_hCamPos)
    {
        D3DXVECTOR3 camera;
        graphics->GetCameraPosition(&camera);
        // Passes x, y and z as three consecutive floats starting at x.
        m_pEffect->SetFloatArray(m_hCamPos, &camera.x, 3);
    }
}

int CRenderObject::Render(int setBaseTexture)
{
    // Held quads were asked for earlier, so they are drawn before this object binds anything, even
    // if it then turns out to have nothing to draw.
    DrawHeldDraws();
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!device || m_nTriangleCount == 0 || (m_bPooledQuad && !m_pQuadSlot))
        return 1;
    // The shared quad buffer takes other quads' vertices from the loader thread: its draws hold the lock.
    std::unique_lock<std::mutex> sharedQuads(RenderObjectPoolLock(), std::defer_lock);
    // Locked only for a pooled quad, and kept until the function returns, so the draw itself is
    // covered. An object with its own buffers never waits here.
    if (m_bPooledQuad)
        sharedQuads.lock();
    CQuadPoolBuffers& pool = CQuadPoolBuffers::Get();
    CWGraphicsVertexBuffer* vertices = m_bPooledQuad ? pool.VertexBufferHeld() : m_pVertexBuffer;
    CWGraphicsIndexBuffer* indices = m_bPooledQuad ? pool.IndexBufferHeld() : m_pIndexBuffer;
    if (!vertices || !indices)
        return 1;
    device->SetStreamSource(0, vertices, 0, sizeof(TRenderVertex));
    device->SetIndices(indices);
    device->SetVertexDeclaration(graphics->GetRenderObjectDeclaration());
    // SetParameters and DrawPasses use m_pEffect without testing it, so an object without an
    // effect has to stop here.
    if (!m_pEffect)
        return 1;
    SetParameters(setBaseTexture);
    DrawPasses(*device, m_bPooledQuad ? CQuadPoolBuffers::FirstVertexOf(m_pQuadSlot) : 0u);
    return 1;
}

// Only World, WorldView and WorldViewProj differ between the quads of a run; a batched draw gives the
// last one as the identity, so the technique must read it and neither of the others.
bool CRenderObject::TechniqueTakesBatches(D3DXHANDLE technique) const
{
    // A null World or WorldView handle means the effect never reads that parameter, so it cannot
    // rule the technique out.
    return technique && m_hWorldViewProj && m_pEffect->IsParameterReadBy(m_hWorldViewProj, technique) &&
           !(m_hWorld && m_pEffect->IsParameterReadBy(m_hWorld, technique)) &&
           !(m_hWorldView && m_pEffect->IsParameterReadBy(m_hWorldView, technique));
}

bool CRenderObject::RenderIntoOpenBatch()
{
    CQuadBatch* batch = CQuadBatch::Open();
    if (!batch || !m_bPooledQuad || !m_pQuadSlot || !m_pEffect || m_nTriangleCount == 0)
        return false;
    const CQuadBatch::TKey key{m_pEffect, m_pEffect->GetCurrentTechnique(), m_pTexture};
    const TMatrices matrices = GetMatrices();
    // False for an empty batch, another key or a full run. After 4096 quads, the next one starts a
    // new run even with the same key.
    if (!batch->Continues(key))
    {
        // The pending run is drawn before the parameters change, and before a quad refused just
        // below is drawn on its own, which keeps the order of the draws.
        batch->Flush();
        if (!IsAffineMatrix(matrices.worldViewProjection) || !TechniqueTakesBatches(key.technique))
            return false;
        // The run's shared parameters (texture, view, projection, camera) are this quad's.
        SetParameters(1);
        batch->Start(key, m_hWorldViewProj);
    }
    TRenderVertex corners[4];
    {
        // The corners are copied out under the lock, so the loader thread cannot change them
        // halfway and the lock is free again before Add runs.
        std::lock_guard<std::mutex> held(RenderObjectPoolLock());
        std::copy(std::begin(m_pQuadSlot->vertices), std::end(m_pQuadSlot->vertices), corners);
    }
    if (batch->Add(corners, matrices.worldViewProjection))
        return true;
    // A quad joining a run has not had its matrix tested above, so Add may refuse it for
    // perspective. The run is then drawn first, and this quad follows on its own.
    batch->Flush();
    return false;
}

void CRenderObject::DrawPasses(CWGraphicsDevice& device, unsigned firstVertex)
{
    DrawInEveryPass(*m_pEffect, kEffectNoSaving,
                    [&]
                    {
                        // The device adds firstVertex to each index, which lets all pooled quads
                        // share one index buffer: with firstVertex 8, index 3 reads vertex 11.
                        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(firstVertex), 0,
                                                    m_nVertexCount, 0, m_nTriangleCount);
                    });
}
