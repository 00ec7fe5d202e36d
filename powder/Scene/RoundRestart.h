#pragma once

class CGameScene;

// The current round starts afresh from its checkpoint: its groups go, the running combo ends and the
// round starts again, playing its clip when one is asked for.
void RestartRoundFromCheckpoint(CGameScene& scene);

// A round's clip played to its end hands the round to the player as stopping it does: the round starts
// afresh, live, and the clip is no longer asked for (else the round's start would play it again).
void EndRoundClipPlayback(CGameScene& scene);
