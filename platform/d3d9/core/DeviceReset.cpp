/*
 * Replaces the swap chain and returns the device to its default state. Reset and ResetEx check
 * their own arguments and share ResetSwapChain, which does everything that can be refused before
 * it tears down the old bindings and surfaces. Only a complete success makes the device
 * operational.
 */
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/Direct3D9Impl.h"
#include "platform/d3d9/core/PresentParameters.h"

namespace d3d9core
{

HRESULT DeviceImpl::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!pPresentationParameters)
        return D3DERR_INVALIDCALL;
    return ResetSwapChain(*pPresentationParameters, extended_);
}

HRESULT DeviceImpl::ResetEx(D3DPRESENT_PARAMETERS* pPresentationParameters,
                            D3DDISPLAYMODEEX* pFullscreenDisplayMode)
{
    if (!pPresentationParameters)
        return D3DERR_INVALIDCALL;
    if (pFullscreenDisplayMode)
    {
        // A fullscreen mode must come with fullscreen parameters and repeat the back-buffer size
        // exactly; a 1280x720 mode with a 0x0 back buffer is refused.
        const D3DPRESENT_PARAMETERS& p = *pPresentationParameters;
        const D3DDISPLAYMODEEX& mode = *pFullscreenDisplayMode;
        if (p.Windowed || mode.Size != sizeof(D3DDISPLAYMODEEX) || mode.Width != p.BackBufferWidth ||
            mode.Height != p.BackBufferHeight)
            return D3DERR_INVALIDCALL;
    }
    return ResetSwapChain(*pPresentationParameters, true);
}

HRESULT DeviceImpl::ResetSwapChain(D3DPRESENT_PARAMETERS& parameters, bool keepResources)
{
    if (inScene_ || !backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    // Tested before the armed failure, so a device that cannot be reset yet does not use that
    // failure up.
    if (lost_ == LostState::Lost)
        return D3DERR_DEVICELOST;
    if (failNextReset_ != D3D_OK)
    {
        // Cleared before returning, so the failure happens once and the next reset runs normally.
        const HRESULT result = failNextReset_;
        failNextReset_ = D3D_OK;
        lost_ = LostState::NotReset;
        return result;
    }
    // Without the extended device every default-pool object must have been released first.
    D3DPRESENT_PARAMETERS checked = parameters;
    // Works on a copy, so the caller's parameters stay untouched when the reset fails.
    HRESULT hr = CheckPresentParameters(checked, direct3D_->Adapter());
    if (SUCCEEDED(hr) && !keepResources && resetBlockers_.load(std::memory_order_acquire) > 0)
        hr = D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr))
        hr = backend_->ConfigurePresentation(checked);
    if (FAILED(hr))
    {
        if (backBuffer_)
            lost_ = LostState::NotReset;
        return hr;
    }
    // The order matters: unbinding releases what ResetToDefaults would merely forget, and the
    // defaults must be in place before the new surfaces are bound, or they would clear those
    // bindings.
    UnbindAll();
    AbandonImplicitSurfaces();
    state_.ResetToDefaults(checked.EnableAutoDepthStencil != FALSE);
    hr = CreateImplicitSurfaces(checked);
    if (FAILED(hr))
    {
        // The old surfaces are already gone here, so the device is unusable until another reset
        // succeeds.
        lost_ = LostState::NotReset;
        return hr;
    }
    parameters = checked;
    parameters_ = checked;
    BindRenderTarget(backBuffer_->Surface());
    if (automaticDepth_)
        BindDepthStencil(automaticDepth_->Surface());
    inScene_ = false;
    lost_ = LostState::Operational;
    return D3D_OK;
}

} // namespace d3d9core
