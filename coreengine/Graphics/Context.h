#pragma once

// The platform side of the display: the Direct3D object, the display modes, the game window, the
// present parameters and the Direct3D device, handed to the engine wrapped as a CD3DDevice. It also
// pumps the window's messages and presents frames.

#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "coreengine/Templates/DynArray.h"

// One display mode of the adapter, with the adapter's own index of it.
struct TGraphicsResolution
{
    UINT nWidth;
    UINT nHeight;
    UINT nRefreshRate;
    UINT nModeIndex;
};

class CGraphicsContext
{
public:
    // Kinds: 0 for the base, 1 for the Direct3D 9 context.
    static constexpr int kKindBase = 0;
    static constexpr int kKindDirect3D9 = 1;

    CGraphicsContext() = default;
    virtual ~CGraphicsContext() = default;
    CGraphicsContext(const CGraphicsContext&) = delete;
    CGraphicsContext& operator=(const CGraphicsContext&) = delete;

    // The device wrapper (owned by the context), null on any failure.
    virtual CWGraphicsDevice* CreateDevice(TWindowDesc*) { return nullptr; }
    virtual int Destroy() { return 0; }
    virtual int ResetDevice() { return 0; }
    // 0 once the quit message arrived or the window is gone, else 1.
    virtual int PumpMessages() { return 0; }
    // The Direct3D result of the present, unchanged.
    virtual HRESULT Present() { return 0; }
    virtual int WaitForGPU() { return 0; }
    // Whether Direct3D resources outlive a device reset; never, with Direct3D 9.
    virtual int ResourcesSurviveReset() { return 0; }
    // Changes the present parameters and the window; the caller resets the device afterwards.
    virtual int SetDisplayMode(UINT, UINT, UINT, UINT) { return 0; }

    // Mode [index], or null past the end.
    const TGraphicsResolution* GetResolution(int index) const;
    int GetResolutionCount() const { return m_Resolutions.GetSize(); }
    int GetKind() const { return m_nKind; }

    // Hooks around the loader thread; the loader may always run on its own thread.
    int GraphicsLoaderThreadAllowed() { return 1; }
    int GraphicsLoaderThreadBegin() { return 1; }
    int GraphicsLoaderThreadEnd() { return 1; }

protected:
    DynArray<TGraphicsResolution> m_Resolutions;
    int m_nKind = kKindBase;
};

class CGraphicsContextDX9 : public CGraphicsContext
{
public:
    struct TDisplayMode
    {
        UINT nWidth = 0;
        UINT nHeight = 0;
        UINT nRefreshRate = 0; // 0 for a window
        int nIndex = -1;       // in the mode list
    };

    CGraphicsContextDX9();
    ~CGraphicsContextDX9() override;

    CWGraphicsDevice* CreateDevice(TWindowDesc* pDesc) override;
    // Releases the device (and its event query) before the window goes: the OpenGL device lets go
    // of its objects through the window it draws into.
    int Destroy() override;
    int ResetDevice() override;
    int PumpMessages() override;
    HRESULT Present() override;
    int WaitForGPU() override;
    int SetDisplayMode(UINT width, UINT height, UINT refreshRate, UINT verticalSync) override;

    virtual int CreateAppWindow(TWindowDesc* pDesc);
    virtual void DestroyAppWindow();
    virtual void PopulateResolutions();
    virtual int SetupPresentParameters(TWindowDesc* pDesc);
    virtual int CreateD3DDevice();
    // One mode per size, at 59 Hz when there is one, else at 60 Hz; other sizes are dropped.
    virtual void RemoveDuplicateModes();
    // The exact size, else the largest fit, else mode 0; 640 x 360 windowed without modes.
    virtual void FindDisplayMode(TWindowDesc* pDesc);

    HWND GetWindow() const { return m_hWindow; }
    IDirect3DDevice9* GetD3DDevice() const { return m_pDevice; }
    CWGraphicsDevice* GetDeviceWrapper() const { return m_pDeviceWrapper; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_PresentParameters; }
    const TDisplayMode& GetCurrentMode() const { return m_CurrentMode; }
    IDirect3DQuery9* GetEventQuery() const { return m_pEventQuery; }
    UINT GetDesktopWidth() const { return m_nDesktopWidth; }
    UINT GetDesktopHeight() const { return m_nDesktopHeight; }

protected:
    // The one IDirect3D9::CreateDevice call of device creation.
    virtual HRESULT CallCreateDevice(IDirect3DDevice9** ppDevice);

    TDisplayMode m_CurrentMode;
    HWND m_hWindow = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    CWGraphicsDevice* m_pDeviceWrapper = nullptr;
    D3DPRESENT_PARAMETERS m_PresentParameters{};
    IDirect3DQuery9* m_pEventQuery = nullptr;
    UINT m_nDesktopWidth = 0;
    UINT m_nDesktopHeight = 0;

private:
    void CreateEventQuery();
    void ReleaseEventQuery();
    void PlaceWindow();
};

// The game window, while it exists.
extern HWND gMainWindow;

// The window class and title.
inline constexpr wchar_t kGameWindowClass[] = L"Rozar Ezadeviz";

// The context of this platform (there is no Direct3D 9Ex here); null only when memory runs out.
CGraphicsContext* CreateContextDX9();
