/*
 * Owns the Direct3D 9 side of the graphics context: the interface, the game window, the device,
 * its wrapper and an event query used to wait for the GPU. CreateDevice builds these in dependency
 * order and Destroy takes them down, users before what they use. After that the caller pumps
 * messages, presents frames and resets the device through the same object. The event query is
 * optional and is null whenever it could not be made or a reset has failed.
 */
#include "coreengine/Graphics/Context.h"

#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>
#include <mutex>
#include <new>

HWND gMainWindow = nullptr;

namespace
{
// The OpenGL device draws into the game window through this resolver.
void InstallWindowResolver()
{
    static std::once_flag installed;
    std::call_once(installed, [] { D3D9SetWindowResolver(&GetSDLWindowOfHandle); });
}

UINT DesktopMetric(int index)
{
    // A failed metric query returns 0, which CreateD3DDevice later treats as an unknown desktop
    // size.
    const int value = GetSystemMetrics(index);
    return value > 0 ? static_cast<UINT>(value) : 0u;
}
} // namespace

const TGraphicsResolution* CGraphicsContext::GetResolution(int index) const
{
    return index >= 0 && index < m_Resolutions.GetSize() ? &m_Resolutions[index] : nullptr;
}

CGraphicsContext* CreateContextDX9()
{
    InstallWindowResolver();
    return new (std::nothrow) CGraphicsContextDX9();
}

CGraphicsContextDX9::CGraphicsContextDX9()
{
    m_nKind = kKindDirect3D9;
    m_PresentParameters.Windowed = TRUE;
    m_nDesktopWidth = DesktopMetric(SM_CXSCREEN);
    m_nDesktopHeight = DesktopMetric(SM_CYSCREEN);
}

CGraphicsContextDX9::~CGraphicsContextDX9()
{
    Destroy();
}

CWGraphicsDevice* CGraphicsContextDX9::CreateDevice(TWindowDesc* pDesc)
{
    if (!pDesc)
        return nullptr;
    // Starts from nothing, so calling this again replaces the earlier device and window. A failure
    // further down leaves the parts already built in the members, where the next CreateDevice or
    // the destructor releases them.
    Destroy();
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D)
        return nullptr;
    PopulateResolutions();
    RemoveDuplicateModes();
    FindDisplayMode(pDesc);
    // The window must exist before the device, which is created on m_hWindow with the present
    // parameters set up here.
    if (!CreateAppWindow(pDesc) || !SetupPresentParameters(pDesc) || !CreateD3DDevice())
        return nullptr;
    m_pDeviceWrapper = CreateD3DDeviceWrapper(m_pDevice);
    return m_pDeviceWrapper;
}

int CGraphicsContextDX9::Destroy()
{
    // The query belongs to the device and the wrapper was built around it, so both go before the
    // device; the window goes last because the device presents into it.
    ReleaseEventQuery();
    delete m_pDeviceWrapper;
    m_pDeviceWrapper = nullptr;
    ReleaseAndClear(m_pDevice);
    ReleaseAndClear(m_pD3D);
    DestroyAppWindow();
    return 1;
}

HRESULT CGraphicsContextDX9::CallCreateDevice(IDirect3DDevice9** ppDevice)
{
    return m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWindow,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                &m_PresentParameters, ppDevice);
}

int CGraphicsContextDX9::CreateD3DDevice()
{
    if (!m_pD3D)
        return 0;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(CallCreateDevice(&device)) || !device)
    {
        // A window of at most 1280 x 720 without vertical sync is the last resort.
        const UINT width = std::min(m_nDesktopWidth ? m_nDesktopWidth : 1280u, 1280u);
        const UINT height = std::min(m_nDesktopHeight ? m_nDesktopHeight : 720u, 720u);
        SetDisplayMode(width, height, 0, 0);
        device = nullptr;
        if (FAILED(CallCreateDevice(&device)) || !device)
            return 0;
    }
    m_pDevice = device;
    CreateEventQuery();
    return 1;
}

void CGraphicsContextDX9::CreateEventQuery()
{
    m_pEventQuery = nullptr;
    // Failure here does not fail device creation; WaitForGPU then returns 0 without waiting.
    if (m_pDevice && FAILED(m_pDevice->CreateQuery(D3DQUERYTYPE_EVENT, &m_pEventQuery)))
        m_pEventQuery = nullptr;
}

void CGraphicsContextDX9::ReleaseEventQuery()
{
    ReleaseAndClear(m_pEventQuery);
}

int CGraphicsContextDX9::ResetDevice()
{
    if (!m_pDeviceWrapper)
        return 0;
    // The query is dropped before the reset and made again only if the reset succeeds, so after a
    // failure it stays null until a later reset works.
    ReleaseEventQuery();
    const int result = m_pDeviceWrapper->Reset(&m_PresentParameters);
    if (result)
        CreateEventQuery();
    return result;
}

int CGraphicsContextDX9::PumpMessages()
{
    MSG message{};
    while (PeekMessageW(&message, m_hWindow, 0, 0, PM_REMOVE))
    {
        // PeekMessage delivers WM_QUIT despite the window filter. It ends the pump at once with 0,
        // the same answer given when the window no longer exists after dispatching.
        if (message.message == WM_QUIT)
            return 0;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return IsWindow(m_hWindow) ? 1 : 0;
}

HRESULT CGraphicsContextDX9::Present()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    // Held draws must reach the device before the frame is shown, or they would miss it. The
    // orphan release afterwards runs whether or not Present succeeded.
    DrawHeldDraws();
    const HRESULT result = m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    ReleaseGraphicsOrphan();
    return result;
}

int CGraphicsContextDX9::WaitForGPU()
{
    if (!m_pEventQuery)
        return 0;
    m_pEventQuery->Issue(D3DISSUE_END);
    // Spins without sleeping. The flush flag pushes queued commands to the GPU, without which the
    // query might never finish. Any result but S_FALSE ends the loop, an error included, so 1
    // means the wait ended.
    while (m_pEventQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
    return 1;
}
