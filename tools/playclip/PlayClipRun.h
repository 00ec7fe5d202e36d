#pragma once

#include <ostream>
#include <string>

// What re-playclip was asked to do.
struct TPlayClipCommand
{
    enum EMode
    {
        kRecord,
        kReplay
    };
    EMode mode = kRecord;
    std::string clipPath;
    std::string mapPath;
    int nWorkers = 0;
    // Round mode: the event ("1,1,1" or its folders) whose round's how-to clip is recorded, or replayed
    // as the game finds it; round counted from 1.
    std::string event;
    int nRound = 0;
    // Round-mode replays: how many updates to play.
    int nUpdates = kRoundReplayUpdates;
    static constexpr int kRoundReplayUpdates = 1200;
};

// Exit codes: the run worked; the command line or the map was wrong; the clip was refused.
inline constexpr int kPlayClipOk = 0;
inline constexpr int kPlayClipUsage = 1;
inline constexpr int kPlayClipRefused = 2;

// Round mode (an event is named): records the event's first round as its how-to clip into the clip
// file, as the game saves it, printing "update N hash H" per update and "events N"; or replays the
// clip the game finds for that round, printing the hashes and "desync 0|1".
//
// Records the scripted play into the clip file (written whole under a temporary name, then renamed),
// or replays the clip file; prints "update N hash H" per update, then the draw count and (replays)
// "desync 0|1". A clip that cannot be read or is damaged is refused with its reason on `err`.
int RunPlayClip(const TPlayClipCommand& command, std::ostream& out, std::ostream& err);
