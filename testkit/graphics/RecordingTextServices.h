#pragma once

// The game's side of the text objects for tests: installed for its lifetime, answering with the
// target, viewport, effect and folder set here, and noting every change of the viewport-set flag.

#include "coreengine/Graphics/Text/TextGameServices.h"

#include <vector>

namespace testkit
{

class RecordingTextServices : public CTextGameServices
{
public:
    RecordingTextServices() { SetTextGameServices(this); }
    ~RecordingTextServices() override { SetTextGameServices(nullptr); }
    RecordingTextServices(const RecordingTextServices&) = delete;
    RecordingTextServices& operator=(const RecordingTextServices&) = delete;

    CBaseRenderTarget* GetSharedTextTarget() override { return target; }
    D3DVIEWPORT9 GetViewport() override { return viewport; }
    void SetViewportSet(int set) override { viewportSetCalls.push_back(set); }
    CBaseEffect* GetVideoEffect() override { return videoEffect; }
    String GetVideoFolder() override { return videoFolder; }

    CBaseRenderTarget* target = nullptr;
    D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    CBaseEffect* videoEffect = nullptr;
    String videoFolder;
    std::vector<int> viewportSetCalls;
};

} // namespace testkit
