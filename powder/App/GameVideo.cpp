/*
 * Rewinds a video for a single play and tells when that play is over.
 */
#include "powder/App/GameVideo.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"

void StartVideoOnce(CVideoWrapper* pVideo)
{
    if (!pVideo)
        return;
    pVideo->SetTime(0.0f);
    pVideo->SetPlayMode(CVideoWrapper::kPlayOnce);
}

bool HasVideoEnded(const CVideoWrapper* pVideo)
{
    return !pVideo || pVideo->GetTime() >= pVideo->GetDuration();
}
