#pragma once

// What text objects need of the game beyond the rendering layer's game services: the shared text
// render target, the game's viewport and its viewport-set flag, the interface video effect and the
// video folder. The game installs its own at start and removes them at its end; without them
// (headless runs, tests) the defaults answer: no target, the graphics device's viewport, no effect,
// no folder.

#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Structs.h"

class CBaseEffect;
class CBaseRenderTarget;

class CTextGameServices
{
public:
    virtual ~CTextGameServices() = default;

    // The 1024 x 1024 target that text objects render their text into, or null.
    virtual CBaseRenderTarget* GetSharedTextTarget() { return nullptr; }
    // The game's viewport (with its letterbox).
    virtual D3DVIEWPORT9 GetViewport();
    // Sets or clears the game's viewport-set flag around drawing into another target.
    virtual void SetViewportSet(int) {}
    // The game's "DivXVideo.fx" (the caller takes its own reference), or null.
    virtual CBaseEffect* GetVideoEffect() { return nullptr; }
    // The folder of the clips text objects play by name (ending with a separator).
    virtual String GetVideoFolder() { return String(); }
};

// Installs the game's text services (null puts the defaults back); the caller keeps ownership.
void SetTextGameServices(CTextGameServices* pServices);
// The installed services, or the defaults.
CTextGameServices& GetTextGameServices();
