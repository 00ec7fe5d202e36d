#pragma once

// The game's side of the renderer for tests: installed for its lifetime, with the assets-ready flag,
// level scale and running time as set, and videos made by a factory (null: none) whose names are kept.

#include "coreengine/Graphics/Render/GraphicsGameServices.h"

#include <functional>
#include <string>
#include <vector>

namespace testkit
{

class RecordingGameServices : public CGraphicsGameServices
{
public:
    RecordingGameServices() { SetGraphicsGameServices(this); }
    ~RecordingGameServices() override { SetGraphicsGameServices(nullptr); }
    RecordingGameServices(const RecordingGameServices&) = delete;
    RecordingGameServices& operator=(const RecordingGameServices&) = delete;

    int AreAssetsReady() override { return assetsReady; }
    float GetLevelScale() override { return levelScale; }
    CVideoWrapper* LoadVideo(const String& name) override
    {
        videoNames.emplace_back(name.c_str());
        return makeVideo ? makeVideo() : nullptr;
    }
    float GetRunningTime() override { return runningTime; }

    int assetsReady = 0;
    float levelScale = 1.0f;
    float runningTime = 0.0f;
    std::function<CVideoWrapper*()> makeVideo;
    std::vector<std::string> videoNames;
};

} // namespace testkit
