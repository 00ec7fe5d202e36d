#pragma once

#include "powder/Scene/PlayerColors.h"

// The scene's state around the start of a round that the round start reads and sets; the scene's
// logic writes the rest of it.
struct TSceneRoundState
{
    // Results of the round before, set by the scene's logic: round-end flags 2 to 5 (flag 1 is the
    // scene's round-over flag).
    int m_abEndFlags[4] = {};
    // Game mode 60: the colours for which a Drobble may enter through a slot.
    int m_abColorRequests[kPlayerColorCount] = {};
    // Tip talk bubbles start by themselves (they always do in game mode 10).
    int m_bTipSwitch = 0;
    // Set by the scene's logic when it asks for the next slot entry; cleared when that entry comes.
    int m_bEntryMarker = 0;
    // Scene time after which the show-me-how offer may be made.
    float m_fDisplayTimeBase = 0.0f;
};

// The scene's clip kinds (m_nClipKind).
inline constexpr int kClipHowTo = 0;
inline constexpr int kClipCinematic = 1;

// Indices of the scene's four per-attempt counters: two counts of attempts and two of how-to attempts.
inline constexpr int kAttemptCounter = 0;
inline constexpr int kAttemptCounter2 = 1;
inline constexpr int kHowToCounter = 2;
inline constexpr int kHowToCounter2 = 3;
