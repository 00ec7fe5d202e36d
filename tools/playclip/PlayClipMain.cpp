// re-playclip: record the scripted clip play, or replay a clip, printing a state hash per update.

#include "tools/playclip/PlayClipRun.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
void PrintUsage()
{
    std::cerr << "usage: re-playclip record|replay [--workers N] [--map MAP.XML] CLIP.BIN\n"
                 "       re-playclip record --event T,S,E --round 1 CLIP.BIN\n"
                 "       re-playclip replay --event T,S,E --round 1 [--updates N]\n"
                 "  (round mode: run from the folder that holds Data/)\n";
}
} // namespace

// Fills one TPlayClipCommand and refuses bad combinations before anything runs. After the mode,
// options may come in any order and a repeated option keeps its last value, whereas a second clip
// path ends at the usage text.
int main(int argc, char** argv)
{
    TPlayClipCommand command;
    command.mapPath = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";
    // The mode is read from argv[1] without another check, so it must exist along with at least
    // one argument after it.
    if (argc < 3)
    {
        PrintUsage();
        return kPlayClipUsage;
    }
    const std::string mode = argv[1];
    if (mode == "record")
        command.mode = TPlayClipCommand::kRecord;
    else if (mode == "replay")
        command.mode = TPlayClipCommand::kReplay;
    else
    {
        PrintUsage();
        return kPlayClipUsage;
    }
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option given last, with no value behind it, fails this test and the similar ones
        // below; its leading '-' keeps it from becoming the clip path, so it ends at the usage
        // text.
        if (arg == "--workers" && i + 1 < argc)
        {
            char* pEnd = nullptr;
            const long n = std::strtol(argv[++i], &pEnd, 10);
            // strtol stops at the first character it cannot use: "4x" leaves pEnd at 'x' and is
            // refused.
            if (*pEnd != '\0' || n < 0 || n > 64)
            {
                std::cerr << "re-playclip: --workers takes 0 to 64\n";
                return kPlayClipUsage;
            }
            command.nWorkers = static_cast<int>(n);
        }
        else if (arg == "--event" && i + 1 < argc)
            command.event = argv[++i];
        else if ((arg == "--round" || arg == "--updates") && i + 1 < argc)
        {
            char* pEnd = nullptr;
            const long n = std::strtol(argv[++i], &pEnd, 10);
            // The upper limit is 36000: that value passes, 36001 is refused.
            if (*pEnd != '\0' || n < 1 || n > 60 * 60 * 10)
            {
                std::cerr << "re-playclip: " << arg << " takes a number from 1\n";
                return kPlayClipUsage;
            }
            (arg == "--round" ? command.nRound : command.nUpdates) = static_cast<int>(n);
        }
        else if (arg == "--map" && i + 1 < argc)
            command.mapPath = argv[++i];
        else if (command.clipPath.empty() && !arg.empty() && arg[0] != '-')
            command.clipPath = arg;
        else
        {
            PrintUsage();
            return kPlayClipUsage;
        }
    }
    // Round mode records the first round only: later rounds start where the ones before them end.
    const bool bRoundMode = !command.event.empty();
    // nRound starts at 0, so round mode without --round is refused here as well.
    if (bRoundMode && command.nRound != 1)
    {
        std::cerr << "re-playclip: round mode takes --round 1 (the first round)\n";
        return kPlayClipUsage;
    }
    // A round replay plays the clip the game finds, so it alone may omit the path.
    if (command.clipPath.empty() && !(bRoundMode && command.mode == TPlayClipCommand::kReplay))
    {
        PrintUsage();
        return kPlayClipUsage;
    }
    return RunPlayClip(command, std::cout, std::cerr);
}
