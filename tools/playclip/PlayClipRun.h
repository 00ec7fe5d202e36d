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
};

// Exit codes: the run worked; the command line or the map was wrong; the clip was refused.
inline constexpr int kPlayClipOk = 0;
inline constexpr int kPlayClipUsage = 1;
inline constexpr int kPlayClipRefused = 2;

// Records the scripted play into the clip file (written whole under a temporary name, then renamed),
// or replays the clip file; prints "update N hash H" per update, then the draw count and (replays)
// "desync 0|1". A clip that cannot be read or is damaged is refused with its reason on `err`.
int RunPlayClip(const TPlayClipCommand& command, std::ostream& out, std::ostream& err);
