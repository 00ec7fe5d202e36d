#include "powder/App/GameVideo.h"

namespace
{
IGameVideoLoader* gVideoLoader = nullptr;
} // namespace

IGameVideoLoader* SetGameVideoLoader(IGameVideoLoader* pLoader)
{
    IGameVideoLoader* previous = gVideoLoader;
    gVideoLoader = pLoader;
    return previous;
}

IGameVideoLoader* GetGameVideoLoader()
{
    return gVideoLoader;
}

void StartVideoOnce(IGameVideo* pVideo)
{
    if (!pVideo)
        return;
    pVideo->SetTime(0.0f);
    pVideo->SetPlayMode(IGameVideo::kPlayOnce);
}

bool HasVideoEnded(const IGameVideo* pVideo)
{
    return !pVideo || pVideo->GetTime() >= pVideo->GetDuration();
}
