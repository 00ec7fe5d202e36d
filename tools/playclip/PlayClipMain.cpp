// re-playclip: record the scripted clip play, or replay a clip, printing a state hash per update.

#include "tools/playclip/PlayClipRun.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
void PrintUsage()
{
    std::cerr << "usage: re-playclip record|replay [--workers N] [--map MAP.XML] CLIP.BIN\n";
}
} // namespace

int main(int argc, char** argv)
{
    TPlayClipCommand command;
    command.mapPath = RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap.XML";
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
        if (arg == "--workers" && i + 1 < argc)
        {
            char* pEnd = nullptr;
            const long n = std::strtol(argv[++i], &pEnd, 10);
            if (*pEnd != '\0' || n < 0 || n > 64)
            {
                std::cerr << "re-playclip: --workers takes 0 to 64\n";
                return kPlayClipUsage;
            }
            command.nWorkers = static_cast<int>(n);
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
    if (command.clipPath.empty())
    {
        PrintUsage();
        return kPlayClipUsage;
    }
    return RunPlayClip(command, std::cout, std::cerr);
}
