#pragma once

// How many render targets a draw may write at once: target 0 and the further targets 1 to 3.

#include "platform/d3d9/D3D9Interfaces.h"

inline constexpr DWORD D3D9_RENDER_TARGET_COUNT = 4;
