/*
 * Creates, places and destroys the game window and keeps the present parameters in step with it. A
 * refresh rate of 0 stands for windowed mode throughout, and any other rate for a borderless
 * full-screen popup. CreateAppWindow has to come before SetupPresentParameters, which stores the
 * window handle. SetDisplayMode later changes the size, rate and interval in those parameters, and
 * PlaceWindow reads them back to restyle and move the window.
 */
#include "coreengine/Graphics/Context.h"

namespace
{
constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU;

UINT PresentationIntervalFor(UINT verticalSync)
{
    return verticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Takes the wanted client area and returns the outer window around it, so the caption and borders
// do not eat into the width and height that the back buffer is given.
RECT GrownWindowRect(int left, int top, UINT width, UINT height)
{
    RECT rect{left, top, left + static_cast<LONG>(width), top + static_cast<LONG>(height)};
    AdjustWindowRectEx(&rect, kWindowedStyle, FALSE, 0);
    return rect;
}

// Windows refuses a class name that is already registered in the process, so this fails unless the
// earlier class was unregistered first.
bool RegisterGameWindowClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kGameWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}
} // namespace

int CGraphicsContextDX9::CreateAppWindow(TWindowDesc* pDesc)
{
    // An earlier window and its class must go first, or the registration below would fail.
    DestroyAppWindow();
    if (!RegisterGameWindowClass(pDesc->pfnWndProc))
        return 0;
    HWND window = nullptr;
    if (pDesc->nRefreshRate != 0)
    {
        window = CreateWindowExW(0, kGameWindowClass, kGameWindowClass, WS_POPUP, pDesc->nX, pDesc->nY,
                                 static_cast<int>(pDesc->nWidth), static_cast<int>(pDesc->nHeight), nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    else
    {
        const RECT rect = GrownWindowRect(pDesc->nX, pDesc->nY, pDesc->nWidth, pDesc->nHeight);
        window = CreateWindowExW(0, kGameWindowClass, kGameWindowClass, kWindowedStyle, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    if (!window)
    {
        // The class goes too, or every later attempt would fail to register it.
        UnregisterClassW(kGameWindowClass, GetModuleHandleW(nullptr));
        return 0;
    }
    m_hWindow = window;
    // Set before the window is shown, so that messages sent by ShowWindow and UpdateWindow already
    // find the handle in gMainWindow.
    gMainWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return 1;
}

void CGraphicsContextDX9::DestroyAppWindow()
{
    if (!m_hWindow)
        return;
    // The window goes before its class, since a class cannot be unregistered while a window of it
    // exists. Both handles are still set while DestroyWindow sends its messages.
    DestroyWindow(m_hWindow);
    if (gMainWindow == m_hWindow)
        gMainWindow = nullptr;
    m_hWindow = nullptr;
    UnregisterClassW(kGameWindowClass, GetModuleHandleW(nullptr));
}

int CGraphicsContextDX9::SetupPresentParameters(TWindowDesc* pDesc)
{
    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    p = D3DPRESENT_PARAMETERS{};
    p.BackBufferWidth = pDesc->nWidth;
    p.BackBufferHeight = pDesc->nHeight;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 2;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_FLIP;
    p.hDeviceWindow = m_hWindow;
    p.Windowed = pDesc->nRefreshRate == 0 ? TRUE : FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = 0;
    // Direct3D 9 requires a rate of 0 here for a windowed device, which agrees with how Windowed
    // is derived above.
    p.FullScreen_RefreshRateInHz = pDesc->nRefreshRate;
    p.PresentationInterval = PresentationIntervalFor(pDesc->nVerticalSync);
    return 1;
}

int CGraphicsContextDX9::SetDisplayMode(UINT width, UINT height, UINT refreshRate, UINT verticalSync)
{
    TWindowDesc desc;
    desc.nWidth = width;
    desc.nHeight = height;
    desc.nRefreshRate = refreshRate;
    desc.nVerticalSync = verticalSync;
    // May replace the size and rate with those of a listed mode, so everything below reads desc
    // and not the arguments.
    FindDisplayMode(&desc);

    D3DPRESENT_PARAMETERS& p = m_PresentParameters;
    p.FullScreen_RefreshRateInHz = desc.nRefreshRate;
    p.Windowed = desc.nRefreshRate == 0 ? TRUE : FALSE;
    p.PresentationInterval = PresentationIntervalFor(desc.nVerticalSync);
    p.BackBufferWidth = desc.nWidth;
    p.BackBufferHeight = desc.nHeight;
    // Comes last because PlaceWindow takes the size and the windowed flag from the parameters just
    // written.
    PlaceWindow();
    return 1;
}

void CGraphicsContextDX9::PlaceWindow()
{
    if (!m_hWindow)
        return;
    const UINT width = m_PresentParameters.BackBufferWidth;
    const UINT height = m_PresentParameters.BackBufferHeight;
    // Centres the picture on the desktop: 1280 x 720 on 1920 x 1080 gives left 960 - 640 = 320 and
    // top 540 - 360 = 180. The casts come before the subtraction, so a mode larger than the
    // desktop gives a negative position instead of wrapping.
    const int left = static_cast<int>(m_nDesktopWidth / 2) - static_cast<int>(width / 2);
    const int top = static_cast<int>(m_nDesktopHeight / 2) - static_cast<int>(height / 2);
    if (!m_PresentParameters.Windowed)
    {
        // The new style leaves out WS_VISIBLE, so SWP_SHOWWINDOW in the next call is needed to
        // show the window.
        SetWindowLongW(m_hWindow, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        SetWindowPos(m_hWindow, HWND_TOP, left, top, static_cast<int>(width), static_cast<int>(height),
                     SWP_SHOWWINDOW);
        return;
    }
    const RECT rect = GrownWindowRect(left, top, width, height);
    SetWindowLongW(m_hWindow, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
    SetWindowPos(m_hWindow, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_SHOWWINDOW);
}
