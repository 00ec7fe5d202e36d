#pragma once

// Checks of presentation parameters, shared by device creation and reset.

#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3d9/core/Direct3D9Impl.h"

namespace d3d9core
{

// D3D_OK, or the error the API gives for parameters it would refuse (D3DERR_INVALIDCALL), or that
// the stand-in cannot honour (D3DERR_NOTAVAILABLE: multisampling). Fills in defaults the API fills
// in: a back-buffer count of 0 becomes 1, an unknown windowed back-buffer format becomes the
// display's.
HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS& parameters, const AdapterInfo& adapter);

} // namespace d3d9core
