#pragma once

#include "platform/win32/Window.h"

// What the program asks of the game window: its procedure, position and size, the refresh rate
// (non-zero means full screen at that rate) and vertical sync (non-zero means on). The engine may
// change the size, rate and sync to what the display offers; the caller reads them back.
struct TWindowDesc
{
    WNDPROC pfnWndProc = nullptr;
    int nX = 0;
    int nY = 0;
    UINT nWidth = 0;
    UINT nHeight = 0;
    UINT nRefreshRate = 0;
    UINT nVerticalSync = 0;
};
