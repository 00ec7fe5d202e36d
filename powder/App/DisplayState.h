#pragma once

// The display as it really runs (the back buffer's size and, in full screen, its refresh rate) and the
// display modes the graphics context offers, one per size.

#include "coreengine/Graphics/Context.h"

struct TDisplayState
{
    UINT nWidth = 0;
    UINT nHeight = 0;
    // 0 for a window.
    UINT nRefreshRate = 0;
};

// The current graphics device's context, null before the device exists.
CGraphicsContext* CurrentGraphicsContext();
TDisplayState CurrentDisplay();
int DisplayModeCount();
// Mode [index] of the context's list, null past its end.
const TGraphicsResolution* DisplayMode(int nIndex);
