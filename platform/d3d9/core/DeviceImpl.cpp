/*
 * Holds the device's lifetime, its implicit surfaces, its bindings and presentation. The
 * constructor takes a reference on the Direct3D object and owns the backend; Initialize then sets
 * up the swap chain and must succeed before the back buffer can be used. Storage for textures and
 * surfaces comes from MakeStorage, which picks plain memory or the backend by pool. Everything
 * bound sits in state_, and the destructor empties it before the backend goes.
 */
#include "platform/d3d9/core/DeviceImpl.h"

#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/Direct3D9Impl.h"
#include "platform/d3d9/core/DrawLog.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"

namespace d3d9core
{

DeviceImpl::DeviceImpl(Direct3D9Impl& direct3D, std::unique_ptr<Backend> backend, DWORD behaviorFlags,
                       bool extended)
    : direct3D_(&direct3D), backend_(std::move(backend)), behaviorFlags_(behaviorFlags), extended_(extended)
{
    direct3D_->AddRef();
    state_.ResetToDefaults(false);
}

DeviceImpl::~DeviceImpl()
{
    // The order matters: bindings and implicit surfaces are let go while the backend that created
    // their storage still exists, and the parent object is released last.
    UnbindAll();
    AbandonImplicitSurfaces();
    backend_.reset();
    direct3D_->Release();
}

HRESULT DeviceImpl::Initialize(D3DPRESENT_PARAMETERS& parameters)
{
    return ResetSwapChain(parameters, true);
}

HRESULT DeviceImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return d3d9core::AnswerInterface(static_cast<IDirect3DDevice9*>(this), IID_IDirect3DDevice9, riid,
                                     ppvObject);
}

ULONG DeviceImpl::AddRef()
{
    return refs_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

ULONG DeviceImpl::Release()
{
    // The count from before the drop decides: 1 deletes the device and returns 0, and 0 also
    // returns 0 instead of wrapping. After the delete only this local may be read, no member.
    const ULONG before = d3d9core::DropReference(refs_);
    if (before == 1)
        delete this;
    return before == 0 ? 0 : before - 1;
}

HRESULT DeviceImpl::GetSelf(IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    *ppDevice = this;
    AddRef();
    return D3D_OK;
}

void DeviceImpl::AdjustResetBlockers(int delta)
{
    resetBlockers_.fetch_add(delta, std::memory_order_acq_rel);
}

HRESULT DeviceImpl::TestCooperativeLevel()
{
    switch (lost_)
    {
    case LostState::Lost:
        return D3DERR_DEVICELOST;
    case LostState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

HRESULT DeviceImpl::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!ppD3D9)
        return D3DERR_INVALIDCALL;
    *ppD3D9 = direct3D_;
    direct3D_->AddRef();
    return D3D_OK;
}

HRESULT DeviceImpl::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!pCaps)
        return D3DERR_INVALIDCALL;
    // FillCaps writes the whole structure, so the backend's own point size limit has to be set
    // after it.
    FillCaps(*pCaps);
    pCaps->MaxPointSize = backend_->MaxPointSize();
    return D3D_OK;
}

HRESULT DeviceImpl::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (!pMode || iSwapChain != 0)
        return D3DERR_INVALIDCALL;
    *pMode = direct3D_->Adapter().current;
    // A windowed device reports the adapter's mode unchanged. In full screen the back buffer size
    // replaces it, and a refresh rate of 0 keeps the adapter's: 1280 by 720 at rate 0 on a 60 Hz
    // adapter reports 60.
    if (!parameters_.Windowed)
    {
        pMode->Width = parameters_.BackBufferWidth;
        pMode->Height = parameters_.BackBufferHeight;
        if (parameters_.FullScreen_RefreshRateInHz != 0)
            pMode->RefreshRate = parameters_.FullScreen_RefreshRateInHz;
    }
    return D3D_OK;
}

HRESULT DeviceImpl::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion)
{
    // Partial presentation and other windows are not supported: the whole back buffer goes to the
    // device window.
    if (pSourceRect || pDestRect || pDirtyRegion ||
        (hDestWindowOverride && hDestWindowOverride != parameters_.hDeviceWindow))
        return D3DERR_INVALIDCALL;
    // Presenting between BeginScene and EndScene is an error, and it is reported even when the
    // device is also lost.
    if (inScene_)
        return D3DERR_INVALIDCALL;
    if (IsLost())
        return D3DERR_DEVICELOST;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    if (DrawLog* log = backend_->Log())
    {
        D3D9DrawRecord record;
        record.Kind = D3D9LogKind::Present;
        record.RenderTarget = backBuffer_->Surface();
        log->Add(std::move(record));
    }
    return backend_->Present(backBuffer_->Surface()->GetStorage());
}

HRESULT DeviceImpl::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer)
{
    if (!ppBackBuffer || iSwapChain != 0 || iBackBuffer >= parameters_.BackBufferCount ||
        Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // Presentation copies rather than flips, so every back buffer index shows the one surface drawn.
    *ppBackBuffer = backBuffer_->Surface();
    (*ppBackBuffer)->AddRef();
    return D3D_OK;
}

// System memory and scratch resources never touch the backend, so their storage can be made where
// it is not callable. Default and managed ones need it.
HRESULT DeviceImpl::MakeStorage(const StorageDesc& desc, std::unique_ptr<Storage>& storage)
{
    if (desc.pool == D3DPOOL_SYSTEMMEM || desc.pool == D3DPOOL_SCRATCH)
    {
        storage = std::make_unique<MemoryStorage>(desc);
        return D3D_OK;
    }
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    return backend_->CreateStorage(desc, storage);
}

// Depth, levels and pool keep the defaults of StorageDesc. If the depth surface fails, backBuffer_
// is already set, and AbandonImplicitSurfaces is what lets go of it.
HRESULT DeviceImpl::CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& p)
{
    StorageDesc colour;
    colour.kind = StorageKind::RenderTargetSurface;
    colour.format = p.BackBufferFormat;
    colour.width = p.BackBufferWidth;
    colour.height = p.BackBufferHeight;
    colour.usage = D3DUSAGE_RENDERTARGET;
    std::unique_ptr<Storage> storage;
    HRESULT hr = MakeStorage(colour, storage);
    if (FAILED(hr))
        return hr;
    backBuffer_ = new SurfaceResource(*this, DeviceChild::Ownership::DeviceInternal, std::move(storage));
    if (!p.EnableAutoDepthStencil)
        return D3D_OK;
    // Copying the colour descriptor keeps both surfaces the same size.
    StorageDesc depth = colour;
    depth.kind = StorageKind::DepthStencilSurface;
    depth.format = p.AutoDepthStencilFormat;
    depth.usage = D3DUSAGE_DEPTHSTENCIL;
    hr = MakeStorage(depth, storage);
    if (FAILED(hr))
        return hr;
    automaticDepth_ = new SurfaceResource(*this, DeviceChild::Ownership::DeviceInternal, std::move(storage));
    return D3D_OK;
}

void DeviceImpl::AbandonImplicitSurfaces()
{
    if (backBuffer_)
        backBuffer_->Abandon();
    if (automaticDepth_)
        automaticDepth_->Abandon();
    // Clearing the pointers makes a second call harmless, and leaves automaticDepth_ null if the
    // next set-up asks for no depth surface.
    backBuffer_ = nullptr;
    automaticDepth_ = nullptr;
}

void DeviceImpl::UnbindAll()
{
    for (DWORD stage = 0; stage < D3D9_SAMPLER_COUNT; ++stage)
    {
        // The two arrays describe the same binding and must be cleared together; only
        // textureResources goes through Rebind, while the draw log reads textures.
        state_.textures[stage] = nullptr;
        Rebind(state_.textureResources[stage], static_cast<TextureResource*>(nullptr));
    }
    for (StreamSource& stream : state_.streams)
        Rebind(stream.buffer, static_cast<VertexBufferImpl*>(nullptr));
    Rebind(state_.indices, static_cast<IndexBufferImpl*>(nullptr));
    Rebind(state_.declaration, static_cast<VertexDeclarationImpl*>(nullptr));
    Rebind(state_.program, static_cast<ShaderProgramImpl*>(nullptr));
    Rebind(state_.renderTarget, static_cast<SurfaceImpl*>(nullptr));
    for (SurfaceImpl*& target : state_.extraTargets)
        Rebind(target, static_cast<SurfaceImpl*>(nullptr));
    Rebind(state_.depthStencil, static_cast<SurfaceImpl*>(nullptr));
}

// The surface must not be null, since its size is read. A program's own viewport is lost here and
// has to be set again afterwards.
void DeviceImpl::BindRenderTarget(SurfaceImpl* surface)
{
    Rebind(state_.renderTarget, surface);
    // A new render target resets the viewport and the scissor rectangle to its whole area.
    const LONG width = static_cast<LONG>(surface->Width());
    const LONG height = static_cast<LONG>(surface->Height());
    state_.viewport = D3DVIEWPORT9{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    state_.scissorRect = RECT{0, 0, width, height};
}

void DeviceImpl::BindDepthStencil(SurfaceImpl* surface)
{
    Rebind(state_.depthStencil, surface);
}

// The cast is unchecked, so the pointer must be non-null and come from a DeviceImpl.
DeviceImpl& DeviceOf(IDirect3DDevice9* device)
{
    return *static_cast<DeviceImpl*>(device);
}

} // namespace d3d9core
