#pragma once

// The resolver D3D9SetWindowResolver installs.

#include "platform/d3d9/D3D9GLExtras.h"

namespace d3d9gl
{

// The SDL window for a handle, or null.
void* ResolveWindow(HWND window);

} // namespace d3d9gl
