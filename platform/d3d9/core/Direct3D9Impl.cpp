/*
 * Answers queries about the single adapter, number 0, and creates devices on it. Display modes
 * come from the AdapterInfo given to the constructor, and format answers from FindFormat.
 * CreateDevice and CreateDeviceEx differ in their argument checks and in the extended flag; both
 * go through MakeDevice, which validates the parameters, creates the backend and then the device
 * that takes it over. The object is reference counted and deletes itself on the last Release.
 */
#include "platform/d3d9/core/Direct3D9Impl.h"

#include "platform/d3d9/D3D9RenderTargets.h"
#include "platform/d3d9/core/BackendFactory.h"
#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/FormatInfo.h"
#include "platform/d3d9/core/PresentParameters.h"

namespace d3d9core
{
namespace
{
constexpr DWORD kVertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

// Subtracting one from a number and masking with the original clears its lowest set bit, so zero
// remains only for a single flag. Two flags such as binary 0110 leave 0110 & 0101 = 0100 and are
// refused, as is no flag at all.
bool HasOneVertexProcessingFlag(DWORD flags)
{
    const DWORD chosen = flags & kVertexProcessing;
    return chosen != 0 && (chosen & (chosen - 1)) == 0;
}

// Gives the capabilities a format needs for this usage and resource type. Zero means that no
// format can serve: depth-stencil usage is offered for surfaces only, so a depth-stencil texture
// gets 0.
UINT CapsFor(DWORD usage, D3DRESOURCETYPE type)
{
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return type == D3DRTYPE_SURFACE ? static_cast<UINT>(kFormatDepthStencil) : 0u;
    UINT caps = type == D3DRTYPE_VOLUMETEXTURE ? UINT{kFormatVolume} : UINT{kFormatTexture};
    if (usage & D3DUSAGE_RENDERTARGET)
        caps |= kFormatRenderTarget;
    return caps;
}
} // namespace

void FillCaps(D3DCAPS9& caps)
{
    // Fields not set below stay zero, so those capabilities are not claimed.
    caps = D3DCAPS9{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_VOLUMEMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP;
    caps.MaxTextureWidth = 8192;
    caps.MaxTextureHeight = 8192;
    caps.MaxVolumeExtent = 2048;
    caps.MaxTextureAspectRatio = 8192;
    caps.MaxAnisotropy = 1;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxTextureBlendStages = 8;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = D3D9_STREAM_COUNT;
    caps.MaxStreamStride = 2048;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumSimultaneousRTs = D3D9_RENDER_TARGET_COUNT;
    caps.StretchRectFilterCaps = 0x03000300; // point and linear, minifying and magnifying
    // The least any device offers; a device says its own.
    caps.MaxPointSize = 64.0f;
}

Direct3D9Impl::Direct3D9Impl(D3D9Backend backend, AdapterInfo adapter)
    : backend_(backend), adapter_(std::move(adapter))
{
}

// Gives back the GL video that MakeDirect3D acquired before constructing this object. The null
// backend acquires none, hence the test.
Direct3D9Impl::~Direct3D9Impl()
{
    if (backend_ == D3D9Backend::OpenGL)
        ReleaseGLVideo();
}

HRESULT Direct3D9Impl::QueryInterface(REFIID riid, void** ppvObject)
{
    return d3d9core::AnswerInterface(static_cast<IDirect3D9*>(this), IID_IDirect3D9, riid, ppvObject);
}

ULONG Direct3D9Impl::AddRef()
{
    return refs_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

ULONG Direct3D9Impl::Release()
{
    // The value is the count before the drop, so 1 marks the last reference. A count of 0 is
    // answered with 0, because subtracting one would wrap around. The return value uses this local
    // copy, as the object may be gone by then.
    const ULONG before = d3d9core::DropReference(refs_);
    if (before == 1)
        delete this;
    return before == 0 ? 0 : before - 1;
}

UINT Direct3D9Impl::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    // The mode list holds X8R8G8B8 modes only, so any other format simply has none.
    if (Adapter != 0 || Format != D3DFMT_X8R8G8B8)
        return 0;
    return static_cast<UINT>(adapter_.modes.size());
}

HRESULT Direct3D9Impl::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (!pMode || Adapter != 0)
        return D3DERR_INVALIDCALL;
    // An unsupported format and a mode number past the end get different error codes, so a caller
    // counting upwards can tell the end of the list from a format without modes.
    if (Format != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    if (Mode >= adapter_.modes.size())
        return D3DERR_INVALIDCALL;
    *pMode = adapter_.modes[Mode];
    return D3D_OK;
}

HRESULT Direct3D9Impl::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (!pMode || Adapter != 0)
        return D3DERR_INVALIDCALL;
    *pMode = adapter_.current;
    return D3D_OK;
}

HRESULT Direct3D9Impl::CheckDeviceType(UINT Adapter, D3DDEVTYPE /*DevType*/, D3DFORMAT AdapterFormat,
                                       D3DFORMAT BackBufferFormat, BOOL /*bWindowed*/)
{
    if (Adapter != 0)
        return D3DERR_INVALIDCALL;
    // The back buffer may add an alpha channel to the display format, but no other difference is
    // accepted.
    const bool backBufferOk = BackBufferFormat == D3DFMT_X8R8G8B8 || BackBufferFormat == D3DFMT_A8R8G8B8;
    return AdapterFormat == D3DFMT_X8R8G8B8 && backBufferOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9Impl::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE /*DeviceType*/, D3DFORMAT AdapterFormat,
                                         DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (Adapter != 0 || AdapterFormat != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(CheckFormat);
    const UINT caps = CapsFor(Usage, RType);
    // Every needed bit must be present: a render-target texture takes both kFormatTexture and
    // kFormatRenderTarget. Zero has to be excluded explicitly, since an empty request would match
    // any known format.
    return info && caps != 0 && (info->caps & caps) == caps ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9Impl::GetDeviceCaps(UINT Adapter, D3DDEVTYPE /*DeviceType*/, D3DCAPS9* pCaps)
{
    if (!pCaps || Adapter != 0)
        return D3DERR_INVALIDCALL;
    FillCaps(*pCaps);
    return D3D_OK;
}

HRESULT Direct3D9Impl::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                    DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    // MakeDevice fills in the extended interface, so the result passes through a local. It is set
    // to null before anything can fail, so the caller gets null along with an error from there.
    IDirect3DDevice9Ex* device = nullptr;
    HRESULT hr =
        MakeDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters, false, &device);
    *ppReturnedDeviceInterface = device;
    return hr;
}

HRESULT Direct3D9Impl::CreateDeviceEx(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                      DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      D3DDISPLAYMODEEX* pFullscreenDisplayMode,
                                      IDirect3DDevice9Ex** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface || !pPresentationParameters)
        return D3DERR_INVALIDCALL;
    // A full-screen mode must be given for a full-screen device and must be absent for a windowed
    // one.
    if (pPresentationParameters->Windowed ? pFullscreenDisplayMode != nullptr
                                          : pFullscreenDisplayMode == nullptr)
        return D3DERR_INVALIDCALL;
    return MakeDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters, true,
                      ppReturnedDeviceInterface);
}

HRESULT Direct3D9Impl::MakeDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                  D3DPRESENT_PARAMETERS* parameters, bool extended,
                                  IDirect3DDevice9Ex** device)
{
    *device = nullptr;
    if (!parameters || adapter != 0 || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) ||
        !HasOneVertexProcessingFlag(behaviorFlags))
        return D3DERR_INVALIDCALL;
    // Work is done on a copy that is written back only at the end, so a failed call leaves the
    // caller's parameters unchanged.
    D3DPRESENT_PARAMETERS checked = *parameters;
    // The focus window stands in when no device window is named. This comes before the backend is
    // created, which needs the window.
    if (!checked.hDeviceWindow)
        checked.hDeviceWindow = focusWindow;
    HRESULT hr = CheckPresentParameters(checked, adapter_);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<Backend> backend;
    if (backend_ == D3D9Backend::Null)
        backend = CreateNullBackend();
    else
        hr = CreateGLBackend(checked.hDeviceWindow, checked, backend);
    // On the null path hr still holds the success of the parameter check, so this test only
    // catches a failed GL backend.
    if (FAILED(hr))
        return hr;
    auto* impl = new DeviceImpl(*this, std::move(backend), behaviorFlags, extended);
    hr = impl->Initialize(checked);
    if (FAILED(hr))
    {
        // The device already owns the backend and is reference counted, so it is given up through
        // Release. The caller's device pointer is still null.
        impl->Release();
        return hr;
    }
    *parameters = checked;
    *device = impl;
    return D3D_OK;
}

} // namespace d3d9core
