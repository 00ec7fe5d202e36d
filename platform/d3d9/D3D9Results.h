/*
 * Builds each result code at compile time from the API's decimal code number, using one helper for
 * failures and another for successes. The sign bit that the helper sets or leaves clear is what
 * FAILED and SUCCEEDED test.
 */
#pragma once

// Result codes of the Direct3D 9 calls, with the API's values (facility 0x876), so logs and callers
// that compare against them read the same numbers.

#include "platform/win32/WinTypes.h"

namespace d3d9_detail
{
// The top bit makes the HRESULT negative, hence a failure: 2152 is 0x868 and gives 0x88760868. The
// code must fit in 16 bits, or it would alter the facility.
constexpr HRESULT MakeD3DError(unsigned code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}
// Same facility with the top bit clear: 2159 is 0x86F and gives 0x0876086F. SUCCEEDED accepts it,
// but a comparison with D3D_OK does not.
constexpr HRESULT MakeD3DStatus(unsigned code)
{
    return static_cast<HRESULT>(0x08760000u | code);
}
} // namespace d3d9_detail

inline constexpr HRESULT D3D_OK = S_OK;

inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = d3d9_detail::MakeD3DError(2072);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = d3d9_detail::MakeD3DError(2073);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = d3d9_detail::MakeD3DError(2074);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = d3d9_detail::MakeD3DError(2075);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = d3d9_detail::MakeD3DError(2076);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = d3d9_detail::MakeD3DError(2077);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = d3d9_detail::MakeD3DError(2078);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = d3d9_detail::MakeD3DError(2079);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = d3d9_detail::MakeD3DError(2081);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = d3d9_detail::MakeD3DError(2082);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = d3d9_detail::MakeD3DError(2086);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = d3d9_detail::MakeD3DError(2087);
inline constexpr HRESULT D3DERR_NOTFOUND = d3d9_detail::MakeD3DError(2150);
inline constexpr HRESULT D3DERR_MOREDATA = d3d9_detail::MakeD3DError(2151);
// The device cannot be reset yet; keep polling.
inline constexpr HRESULT D3DERR_DEVICELOST = d3d9_detail::MakeD3DError(2152);
// The device is still lost, but Reset may now be tried.
inline constexpr HRESULT D3DERR_DEVICENOTRESET = d3d9_detail::MakeD3DError(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = d3d9_detail::MakeD3DError(2154);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = d3d9_detail::MakeD3DError(380);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = d3d9_detail::MakeD3DError(2155);
inline constexpr HRESULT D3DERR_INVALIDCALL = d3d9_detail::MakeD3DError(2156);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = d3d9_detail::MakeD3DError(2157);
// A non-blocking request found the resource busy; it can be repeated later.
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = d3d9_detail::MakeD3DError(540);
inline constexpr HRESULT D3DERR_DEVICEREMOVED = d3d9_detail::MakeD3DError(2160);
inline constexpr HRESULT D3DERR_DEVICEHUNG = d3d9_detail::MakeD3DError(2164);

// Success codes.
inline constexpr HRESULT D3DOK_NOAUTOGEN = d3d9_detail::MakeD3DStatus(2159);
