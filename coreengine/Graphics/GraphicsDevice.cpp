#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Effect/D3DXSprite.h"
#include "platform/win32/ReleaseAndClear.h"

#include <atomic>

namespace
{
std::atomic<CGraphicsDevice*> gCurrentGraphicsDevice{nullptr};
std::atomic<CGraphicsDevice::DebugDrawFactory> gDebugDrawFactory{nullptr};

// Stream 0: position as four floats, then texture coordinates 0 as two.
const D3DVERTEXELEMENT9 kDefaultDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// Reserves storage for `count` entries so that registrations up to that count never reallocate.
template <typename T> void Reserve(DynArray<T>& list, int count)
{
    list.Resize(count);
    list.Resize(0);
}
} // namespace

CGraphicsDevice* GetGraphicsDevice()
{
    return gCurrentGraphicsDevice.load(std::memory_order_acquire);
}

void CGraphicsDevice::SetDebugDrawFactory(DebugDrawFactory factory)
{
    gDebugDrawFactory.store(factory, std::memory_order_release);
}

CGraphicsDevice::CGraphicsDevice() : m_sShaderFolder("Data/Shaders/"), m_sTexturesFolder("Data/Textures/")
{
    D3DXMatrixIdentity(&m_matView);
    D3DXMatrixIdentity(&m_matProjection);
    InitializeCriticalSection(&m_DeviceLock);
    Reserve(m_ActiveVideos, 1024);
    Reserve(m_LostVideos, 1024);
    Reserve(m_RenderObjects, 2048);
    Reserve(m_RenderTargets, 256);
    Reserve(m_Effects, 256);
    Reserve(m_TextureHandles, 2048);
    Reserve(m_LostTextureHandles, 2048);
    Reserve(m_TextureCache, 1024);
    gCurrentGraphicsDevice.store(this, std::memory_order_release);
}

CGraphicsDevice::~CGraphicsDevice()
{
    Shutdown();
    CGraphicsDevice* self = this;
    gCurrentGraphicsDevice.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    DeleteCriticalSection(&m_DeviceLock);
}

int CGraphicsDevice::Initialize(TWindowDesc* pDesc)
{
    m_pContext = CreateContextDX9();
    if (!m_pContext)
        return 0;
    m_pDeviceWrapper = m_pContext->CreateDevice(pDesc);
    m_DrawingThread = std::this_thread::get_id();
    if (!m_pDeviceWrapper)
    {
        Shutdown();
        return 0;
    }
    TakeDefaultSurfaces();
    if (m_pDeviceWrapper->CreateVertexDeclaration(kDefaultDeclaration, &m_pDefaultDeclaration))
        m_pDeviceWrapper->SetVertexDeclaration(m_pDefaultDeclaration);
    if (DebugDrawFactory factory = gDebugDrawFactory.load(std::memory_order_acquire))
        m_pDebugDraw = factory(m_pDeviceWrapper);
    m_bReady = 1;
    D3DXCreateSprite(m_pDeviceWrapper->GetD3DDevice(), &m_pSprite);
    return 1;
}

void CGraphicsDevice::Shutdown()
{
    ReleaseCacheHolders();
    ReleaseEffectCache();
    ReleaseAndClear(m_pDefaultDeclaration);
    ReleaseAndClear(m_pRenderObjectDeclaration);
    // What the device itself holds goes before the context, which ends the device wrapper.
    ReleaseTextureCache();
    m_KeptFileTextures.ReleaseAll();
    ReleaseDefaultSurfaces();
    ReleaseAndClear(m_pSprite);
    delete m_pDebugDraw;
    m_pDebugDraw = nullptr;
    m_pDeviceWrapper = nullptr;
    delete m_pContext;
    m_pContext = nullptr;
    m_bReady = 0;
}

void CGraphicsDevice::ReleaseCacheHolders()
{
    DynArray<CacheHolderRelease> holders;
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        holders = m_CacheHolders;
        m_CacheHolders.RemoveAll();
    }
    for (CacheHolderRelease release : holders)
        release();
}

void CGraphicsDevice::TakeDefaultSurfaces()
{
    m_pDeviceWrapper->GetRenderTarget(0, &m_pBackBuffer);
    m_pDeviceWrapper->GetDepthStencilSurface(&m_pDepthStencil);
    if (!m_pBackBuffer || !m_pBackBuffer->GetDesc(&m_BackBufferDesc))
        m_BackBufferDesc = D3DSURFACE_DESC{};
    // A new or reset device draws over the whole back buffer. The copy kept here must say so: a render
    // target saves it at Begin and puts it back at End, and a copy from before a switch to a larger
    // size would cut the next frame at the old size.
    m_pDeviceWrapper->GetViewport(&m_Viewport);
}

void CGraphicsDevice::ReleaseDefaultSurfaces()
{
    ReleaseAndClear(m_pBackBuffer);
    ReleaseAndClear(m_pDepthStencil);
}

void CGraphicsDevice::SetRenderObjectDeclaration(CWGraphicsVertexDeclaration* pDeclaration)
{
    if (pDeclaration == m_pRenderObjectDeclaration)
        return;
    ReleaseAndClear(m_pRenderObjectDeclaration);
    m_pRenderObjectDeclaration = pDeclaration;
}

void CGraphicsDevice::SetContentFolders(const String& shaderFolder, const String& texturesFolder)
{
    m_sShaderFolder = shaderFolder;
    m_sTexturesFolder = texturesFolder;
}

int CGraphicsDevice::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return 0;
    m_Viewport = *pViewport;
    m_bViewportSet = 1;
    return m_pDeviceWrapper ? m_pDeviceWrapper->SetViewport(pViewport) : 0;
}
