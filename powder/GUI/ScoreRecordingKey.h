#pragma once

// The score screens' recording key: the run just played, kept as a full recording in the user's
// folder and cued for a replay.

#include "coreengine/Templates/String.h"

class CGameManager;

// "<user folder>FullRecordings/Rec_<theme>_<stage>_<event>.BIN" for the current event.
String FullRecordingPath(const CGameManager& manager);

// Serialises the scene's recording and cues it as the manager's clip; when the clip is accepted it is
// also written to FullRecordingPath (a failed write is logged and changes nothing else) and the
// profile's downloaded clip is released. 1 when the replay can start, 0 without a recording or when
// the clip is refused.
int ReplayRecordedRun(CGameManager& manager);
