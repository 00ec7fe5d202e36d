#pragma once

class CPowderGroup;

// The rules the entry flight shares with the group's per-step update.

// Events in which a Drobble is thrown up to its place from where it stands instead of dropping in.
bool IsThrowGameMode(int nGameMode);
// A group of this kind in such an event is thrown on a ballistic path.
bool IsBallisticThrow(const CPowderGroup& group, int nGameMode);
// Flight-clock seconds per step second: 4, blended down to 1 over the last flight second of a
// ballistic throw so that the body leaves its script at the pace the physics will keep.
float GetEntryFlightClockRate(const CPowderGroup& group, int nGameMode);
// The game mode of the current scene; Freestyle when there is none.
int GetSceneGameMode();
