/*
 * Validates a set of presentation parameters against an adapter's modes and fills in defaults in
 * the caller's structure. The checks run in sequence and the first failure decides the result.
 * Defaults are written along the way, so the structure may have changed even when an error is
 * returned.
 */
#include "platform/d3d9/core/PresentParameters.h"

#include "platform/d3d9/core/FormatInfo.h"

#include <algorithm>

namespace d3d9core
{
namespace
{
bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool IsSupportedInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
           interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Width and height must match exactly, while a refresh rate of 0 accepts a mode with any rate. The
// mode's format is not compared.
bool FullscreenModeExists(const D3DPRESENT_PARAMETERS& p, const AdapterInfo& adapter)
{
    return std::any_of(adapter.modes.begin(), adapter.modes.end(),
                       [&](const D3DDISPLAYMODE& mode)
                       {
                           return mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
                                  (p.FullScreen_RefreshRateInHz == 0 ||
                                   mode.RefreshRate == p.FullScreen_RefreshRateInHz);
                       });
}

HRESULT CheckDepth(const D3DPRESENT_PARAMETERS& p)
{
    // The depth format is ignored unless an automatic depth buffer is requested.
    if (!p.EnableAutoDepthStencil)
        return D3D_OK;
    const FormatInfo* info = FindFormat(p.AutoDepthStencilFormat);
    return info && (info->caps & kFormatDepthStencil) ? D3D_OK : D3DERR_INVALIDCALL;
}
} // namespace

HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS& p, const AdapterInfo& adapter)
{
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    // The range test relies on the order of the enumeration and also refuses 0, so a zeroed
    // structure does not pass.
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount > 3 || !IsSupportedInterval(p.PresentationInterval))
        return D3DERR_INVALIDCALL;
    if (p.Windowed)
    {
        if (p.FullScreen_RefreshRateInHz != 0)
            return D3DERR_INVALIDCALL;
        // Has to precede the format check below. Only windowed mode gets this default; full screen
        // with an unknown format is refused.
        if (p.BackBufferFormat == D3DFMT_UNKNOWN)
            p.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    else if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || !FullscreenModeExists(p, adapter))
        return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    return CheckDepth(p);
}

} // namespace d3d9core
