#pragma once

// The windows that exist, shared by the window functions and the message queue.

#include "platform/win32/Window.h"

#include <cstdint>
#include <vector>

namespace win32window
{

// The procedure of a window, or null when the handle names no window.
WNDPROC ProcedureOf(HWND window);
// The window made on the SDL window with this id, or null.
HWND WindowOfSDLId(std::uint32_t sdlWindowId);
std::vector<HWND> AllWindows();

// Brings up the display for a window or a query; false when there is none. Each successful call is
// matched by one ReleaseVideo.
bool AcquireVideo();
void ReleaseVideo();

// Queue side of the window's end: its messages go.
void DropQueuedMessages(HWND window);

} // namespace win32window
