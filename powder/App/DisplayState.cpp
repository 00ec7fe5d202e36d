/*
 * Answers questions about the running display by asking the graphics device and its context afresh
 * on each call, keeping no state of its own. Without a device or context the answers are zeros or
 * null, so callers can ask before the engine is up.
 */
#include "powder/App/DisplayState.h"

#include "coreengine/Graphics/GraphicsDevice.h"

CGraphicsContext* CurrentGraphicsContext()
{
    CGraphicsDevice* pGraphics = ::GetGraphicsDevice();
    return pGraphics ? pGraphics->GetContext() : nullptr;
}

TDisplayState CurrentDisplay()
{
    TDisplayState display;
    const CGraphicsDevice* pGraphics = ::GetGraphicsDevice();
    if (!pGraphics)
        return display;
    display.nWidth = pGraphics->GetBackBufferDesc().Width;
    display.nHeight = pGraphics->GetBackBufferDesc().Height;
    const CGraphicsContext* pContext = pGraphics->GetContext();
    // The kind is checked first because the static cast below is valid only for a Direct3D 9
    // context; other kinds leave the refresh rate at 0.
    if (pContext && pContext->GetKind() == CGraphicsContext::kKindDirect3D9)
    {
        const D3DPRESENT_PARAMETERS& present =
            static_cast<const CGraphicsContextDX9*>(pContext)->GetPresentParameters();
        display.nRefreshRate = present.Windowed ? 0 : present.FullScreen_RefreshRateInHz;
    }
    return display;
}

int DisplayModeCount()
{
    const CGraphicsContext* pContext = CurrentGraphicsContext();
    return pContext ? pContext->GetResolutionCount() : 0;
}

const TGraphicsResolution* DisplayMode(int nIndex)
{
    const CGraphicsContext* pContext = CurrentGraphicsContext();
    return pContext ? pContext->GetResolution(nIndex) : nullptr;
}
