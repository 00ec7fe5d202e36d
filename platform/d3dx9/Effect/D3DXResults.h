#pragma once

// Result codes of the D3DX calls, with the library's values (facility 0x876, codes from 2900).

#include "platform/d3d9/D3D9Results.h"

// The data handed to a D3DX call (an effect's text or its compiled form, a file) is malformed.
inline constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760000u | 2905u);
