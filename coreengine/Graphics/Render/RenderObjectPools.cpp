/*
 * Holds the storage and the device buffers that render objects share, with the helpers that make
 * and fill them. A quad goes from TakeQuad, which sets up storage and buffers on first need,
 * through UploadQuad, which copies its vertices to the place given by its slot, to GiveBack.
 * m_bValid and m_bReleased carry the buffers through loss and reset, so that many callers cause
 * one release and one rebuild. The lock is not recursive: code that holds it must not call a
 * function that takes it.
 */
#include "coreengine/Graphics/Render/RenderObjectPools.h"

#include "coreengine/Graphics/BufferFill.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/ReleaseAndClear.h"

CBlockPool<TRenderObjectRecord> gRenderObjectPool;
CBlockPool<TPooledQuad> gQuadPool;
const std::uint16_t gQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The offsets add up the sizes before them: 12 bytes each for position and normal, 4 for the
// colour, 8 for each texture pair, 44 in all. They must match the layout of TRenderVertex, or the
// device reads the wrong fields.
const D3DVERTEXELEMENT9 kRenderVertexElements[6] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END()};

namespace
{
constexpr unsigned kQuadVertexBytes = sizeof(TPooledQuad);
constexpr unsigned kQuadIndexBytes = sizeof(gQuadIndices);
// UploadQuad sends a whole record as vertices and FirstVertexOf counts four per record, so another
// member would break both.
static_assert(sizeof(TPooledQuad) == 4 * sizeof(TRenderVertex), "a pooled quad is its four vertices");

void ReleaseQuadBuffersAtShutdown()
{
    CQuadPoolBuffers::Get().ReleaseForShutdown();
}
} // namespace

std::mutex& RenderObjectPoolLock()
{
    static std::mutex lock;
    return lock;
}

CWGraphicsDevice* CurrentDeviceWrapper()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

// Check and creation share one hold of the lock, so two threads cannot both make a declaration. A
// failed creation stores nothing, and the next call tries again.
CWGraphicsVertexDeclaration* RenderObjectDeclaration()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!device)
        return nullptr;
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (!graphics->GetRenderObjectDeclaration())
    {
        CWGraphicsVertexDeclaration* declaration = nullptr;
        if (device->CreateVertexDeclaration(kRenderVertexElements, &declaration))
            graphics->SetRenderObjectDeclaration(declaration);
    }
    return graphics->GetRenderObjectDeclaration();
}

// A default-pool buffer must be released before the device can reset. The zero vertex format
// leaves the layout to the vertex declaration.
CWGraphicsVertexBuffer* CreateRenderVertexBuffer(unsigned bytes)
{
    CWGraphicsDevice* device = CurrentDeviceWrapper();
    CWGraphicsVertexBuffer* buffer = nullptr;
    if (device && bytes > 0)
        device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer);
    return buffer;
}

CWGraphicsIndexBuffer* CreateRenderIndexBuffer(unsigned bytes)
{
    CWGraphicsDevice* device = CurrentDeviceWrapper();
    CWGraphicsIndexBuffer* buffer = nullptr;
    if (device && bytes > 0)
        device->CreateIndexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_DEFAULT, &buffer);
    return buffer;
}

bool FillBuffer(CWGraphicsVertexBuffer* pBuffer, const void* pData, unsigned bytes)
{
    return FillBufferRange(pBuffer, 0, pData, bytes, D3DLOCK_DISCARD);
}

bool FillBuffer(CWGraphicsIndexBuffer* pBuffer, const void* pData, unsigned bytes)
{
    return FillBufferRange(pBuffer, 0, pData, bytes, D3DLOCK_DISCARD);
}

void ReleaseBufferPair(CWGraphicsVertexBuffer*& pVertices, CWGraphicsIndexBuffer*& pIndices)
{
    ReleaseAndClear(pVertices);
    ReleaseAndClear(pIndices);
}

void ListBufferHolder(CDeviceLossClient* pHolder, void (*releaseAtShutdown)())
{
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
    {
        graphics->AddRenderObject(pHolder);
        graphics->AddCacheHolder(releaseAtShutdown);
    }
}

CQuadPoolBuffers& CQuadPoolBuffers::Get()
{
    static CQuadPoolBuffers buffers;
    return buffers;
}

// A slot is handed out even without a device, since its CPU vertices do not need one. After a loss
// m_bReleased holds back the build here and leaves it to OnResetDevice.
TPooledQuad* CQuadPoolBuffers::TakeQuad()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (!gQuadPool.IsInitialised() && !gQuadPool.Init(kQuadPoolSize, 1))
        return nullptr;
    if (!m_bValid && !m_bReleased && CurrentDeviceWrapper())
        BuildBuffers();
    return gQuadPool.Allocate(1);
}

void CQuadPoolBuffers::GiveBack(TPooledQuad* pQuad)
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    gQuadPool.Free(pQuad, 1);
}

CWGraphicsIndexBuffer* CQuadPoolBuffers::GetIndexBuffer()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    return m_pIndexBuffer;
}

CWGraphicsVertexBuffer* CQuadPoolBuffers::GetVertexBuffer()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    return m_pVertexBuffer;
}

void CQuadPoolBuffers::UploadQuad(const TPooledQuad* pQuad)
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    // The other quads' vertices stay: no discard, only this quad's bytes are sent.
    FillBufferRange(m_pVertexBuffer, FirstVertexOf(pQuad) * static_cast<unsigned>(sizeof(TRenderVertex)),
                    pQuad->vertices, kQuadVertexBytes, 0);
}

// The quad must come from gQuadPool, since its place is its distance from the start of the
// storage. Slot 511 gives 2044, and its four vertices are the last of the 2048 in the buffer.
unsigned CQuadPoolBuffers::FirstVertexOf(const TPooledQuad* pQuad)
{
    return static_cast<unsigned>(pQuad - gQuadPool.GetData()) * 4u;
}

// The pool and its pooled render objects both pass a loss on to here; the first call releases the
// buffers and the later ones return at once.
void CQuadPoolBuffers::OnLostDevice()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (m_bReleased)
        return;
    ReleaseBuffers();
    m_bReleased = 1;
    m_bValid = 0;
}

// The first call after a loss rebuilds and sets m_bValid, which stops the later ones. The new
// vertex buffer holds no quads yet; each pooled object sends its own again from its OnResetDevice.
void CQuadPoolBuffers::OnResetDevice()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (m_bValid || !gQuadPool.IsInitialised() || !CurrentDeviceWrapper())
        return;
    BuildBuffers();
}

void CQuadPoolBuffers::ReleaseForShutdown()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    ReleaseBuffers();
    // With both flags at zero the next TakeQuad that finds a device builds the buffers again.
    m_bReleased = 0;
    m_bValid = 0;
}

int CQuadPoolBuffers::IsReleased()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    return m_bReleased;
}

int CQuadPoolBuffers::IsValid()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    return m_bValid;
}

int CQuadPoolBuffers::GetBuildCount()
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    return m_nBuildCount;
}

// The index buffer is filled only when it is made, as its six indices serve each slot through the
// base vertex. The lock is also held during the calls that ListBufferHolder makes into the
// graphics device.
void CQuadPoolBuffers::BuildBuffers()
{
    if (!m_pVertexBuffer)
        m_pVertexBuffer = CreateRenderVertexBuffer(kQuadVertexBytes * static_cast<unsigned>(kQuadPoolSize));
    if (!m_pIndexBuffer)
    {
        m_pIndexBuffer = CreateRenderIndexBuffer(kQuadIndexBytes);
        FillBuffer(m_pIndexBuffer, gQuadIndices, kQuadIndexBytes);
    }
    m_bValid = 1;
    m_bReleased = 0;
    ++m_nBuildCount;
    // The pool answers for its buffers itself, so a loss releases them even when no quad is in use.
    ListBufferHolder(this, ReleaseQuadBuffersAtShutdown);
}

void CQuadPoolBuffers::ReleaseBuffers()
{
    ReleaseBufferPair(m_pVertexBuffer, m_pIndexBuffer);
}
