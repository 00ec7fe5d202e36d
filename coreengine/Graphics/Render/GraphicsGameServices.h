#pragma once

// What the rendering layer needs to know of the game, which the engine never includes: the game
// installs its own services at start and removes them at its end. Without them (headless runs,
// tests) the defaults answer: assets not ready, scale 1.0, no video, running time 0. The game's
// side grows by adding operations here, each with a default.

#include "coreengine/Templates/String.h"

class CVideoWrapper;

class CGraphicsGameServices
{
public:
    virtual ~CGraphicsGameServices() = default;

    // Whether the loader has finished and the current event's description may be read.
    virtual int AreAssetsReady() { return 0; }
    // The current event's "Scale" (full-screen layers span 1920 x 1080 times it).
    virtual float GetLevelScale() { return 1.0f; }
    // A new player of the clip at that path (".bik" served by its ".zvd"), or null; the caller owns it.
    virtual CVideoWrapper* LoadVideo(const String&) { return nullptr; }
    // The game's running time in seconds.
    virtual float GetRunningTime() { return 0.0f; }
};

// Installs the game's services (null puts the defaults back); the caller keeps ownership.
void SetGraphicsGameServices(CGraphicsGameServices* pServices);
// The installed services, or the defaults.
CGraphicsGameServices& GetGraphicsGameServices();
