#pragma once

// The front end's menu state as gameplay reads it: the state shown (14 while an event is played) and
// whether another menu is about to open. The menu manager writes it when it switches states.
struct TFrontEndState
{
    int nState = 0;
    int bMenuPending = 0;
};

inline constexpr int kFrontEndPlaying = 14;

extern TFrontEndState gFrontEndState;

// The player is playing an event with no menu on its way: what the profile's totals count.
bool IsFrontEndPlaying();
