#pragma once

#include "powder/scenes/HeadlessLevel.h"

#include <cstdint>
#include <string>
#include <vector>

// What recording a round's how-to clip left: the clip file's bytes, as the game saved them, and the
// state hash after every update of the recording.
struct TRoundClipRecording
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> hashes;
};

// Records the how-to clip of the event's first round headless, as the game records a round clip: the
// event is loaded as CHeadlessLevel loads it, its first round starts with a round recording (not the
// whole-level one an attempt begins with), the scripted player of the sample events (CRoundsEventPlayer)
// plays it, and the round's first settle ends the recording, which the game saves into the clips'
// user folder (a temporary folder here, removed afterwards). False with the reason in `error` when the
// event does not load or the round does not settle within nLongestUpdates.
bool RecordFirstRoundClip(const THeadlessLevelOptions& options, int nLongestUpdates,
                          TRoundClipRecording& result, std::string& error);

// What replaying a round's how-to clip left: the state hash after every update, whether the clip
// played (rather than the player's own run), and its desync flag.
struct TRoundClipReplay
{
    std::vector<std::uint64_t> hashes;
    bool bPlayed = false;
    std::uint32_t bDesync = 1;
};

// Replays the how-to clip the game finds for the event's first round (in the packages, the data
// folder or the user folder) as the game offers it to a player who has not completed the event: the
// attempt's restart loads it and its first round plays it. Runs nUpdates updates. False with the reason
// in `error` when the event does not load or no clip plays.
bool ReplayFirstRoundClip(const THeadlessLevelOptions& options, int nUpdates, TRoundClipReplay& result,
                          std::string& error);
