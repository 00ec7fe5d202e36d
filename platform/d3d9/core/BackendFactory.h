#pragma once

// Where the backends come from. The OpenGL backend lives in platform/d3d9/gl, the null one in
// platform/d3d9/null.

#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/Direct3D9Impl.h"

#include <memory>

namespace d3d9core
{

std::unique_ptr<Backend> CreateNullBackend();
AdapterInfo NullAdapterInfo();

// Opens SDL's video subsystem (kept open while any Direct3D object exists) and reads its modes.
bool AcquireGLVideo(AdapterInfo& adapter);
void ReleaseGLVideo();
HRESULT CreateGLBackend(HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters,
                        std::unique_ptr<Backend>& backend);

} // namespace d3d9core
