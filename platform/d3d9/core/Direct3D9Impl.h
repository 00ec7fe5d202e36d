/*
 * Declares the object behind IDirect3D9Ex and the adapter data it answers from. Backend kind and
 * adapter data are set at construction and only read afterwards; the reference count is the one
 * member that changes.
 */
#pragma once

// The Direct3D object: the one adapter, its display modes, format checks and device creation.

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/core/LiveObjects.h"

#include <atomic>
#include <vector>

namespace d3d9core
{

// A mode's position in the list is the mode number that EnumAdapterModes takes, and the list's
// size is the count reported to the application.
struct AdapterInfo
{
    std::vector<D3DDISPLAYMODE> modes; // X8R8G8B8, ascending by width, height and refresh rate
    D3DDISPLAYMODE current{};
};

class Direct3D9Impl final : public IDirect3D9Ex, public CountedObject
{
public:
    // With the OpenGL backend, the caller must have acquired GL video beforehand, because the
    // destructor releases it.
    Direct3D9Impl(D3D9Backend backend, AdapterInfo adapter);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                            D3DFORMAT BackBufferFormat, BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;
    HRESULT CreateDeviceEx(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                           D3DDISPLAYMODEEX* pFullscreenDisplayMode,
                           IDirect3DDevice9Ex** ppReturnedDeviceInterface) override;

    const AdapterInfo& Adapter() const { return adapter_; }
    D3D9Backend BackendKind() const { return backend_; }

private:
    // Private, so that outside code cannot delete the object or place it on the stack; it ends
    // through Release.
    ~Direct3D9Impl() override;
    // Sets the device pointer to null first and fills it only when every step has succeeded.
    HRESULT MakeDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, bool extended, IDirect3DDevice9Ex** device);

    // Starts at 1 for the creator, whose reference Direct3DCreate9 hands to the application.
    std::atomic<ULONG> refs_{1};
    D3D9Backend backend_;
    AdapterInfo adapter_;
};

// The capabilities both backends report.
void FillCaps(D3DCAPS9& caps);

} // namespace d3d9core
