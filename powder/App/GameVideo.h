#pragma once

class CVideoWrapper;

// Starts the video from its beginning in play-once mode; nothing for null.
void StartVideoOnce(CVideoWrapper* pVideo);
// Whether a video has played to its end; a missing video counts as ended, so nothing waits for it.
bool HasVideoEnded(const CVideoWrapper* pVideo);
