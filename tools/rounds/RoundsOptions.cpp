/*
 * Turns the command-line words into a TRoundsOptions and refuses combinations that do not belong
 * together. ParseRoundsOptions walks the words once, filling in fields as they come, and only then
 * checks the fields against each other, so a conflict is found whichever order the arguments come
 * in. ReadCount guards the numeric values. The level CRC hook forwards to the scene.
 */
#include "tools/rounds/RoundsOptions.h"

#include "powder/Scene/GameScene.h"

#include <cstdlib>

namespace
{
// A positive whole number; false for anything else.
bool ReadCount(const std::string& text, int& nValue)
{
    char* pEnd = nullptr;
    const long n = std::strtol(text.c_str(), &pEnd, 10);
    // The end pointer must reach the terminator, so "12x" is refused, and the upper bound also
    // catches overflow, where strtol returns LONG_MAX. On refusal nValue keeps its old value.
    if (text.empty() || *pEnd != '\0' || n < 1 || n > 100000)
        return false;
    nValue = static_cast<int>(n);
    return true;
}
} // namespace

void CLevelWithoutClips::CalculateLevelCRC(CGameScene& scene)
{
    scene.CalculateLevelCRC();
}

bool ParseRoundsOptions(const std::vector<std::string>& args, TRoundsOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--map" || arg == "--play" || arg == "--png" || arg == "--every" || arg == "--file")
        {
            if (!bHasValue)
            {
                error = arg + " needs a value";
                return false;
            }
            // Moving i on here keeps the value from being read as an argument of its own. It is
            // taken as it stands, so a path may begin with a dash.
            const std::string& value = args[++i];
            if (arg == "--map")
                options.mapPath = value;
            else if (arg == "--file")
                options.filePath = value;
            else if (arg == "--png")
                options.play.pngPrefix = value;
            else if (!ReadCount(value, arg == "--play" ? options.play.nRound : options.play.nEvery))
            {
                error = arg + " takes a positive number, not \"" + value + "\"";
                return false;
            }
            // Kept once set, so a later --every or --png does not clear it.
            options.bPlay = options.bPlay || arg == "--play";
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return false;
        }
        else if (options.eventFolder.empty())
        {
            options.eventFolder = arg;
        }
        else
        {
            error = "more than one event folder";
            return false;
        }
    }
    if (!options.filePath.empty())
    {
        if (!options.eventFolder.empty() || options.bPlay || !options.mapPath.empty())
        {
            error = "--file reads one file alone";
            return false;
        }
        // Returns ahead of the event folder check, as --file needs no folder.
        return true;
    }
    if (options.eventFolder.empty())
    {
        error = "no event folder";
        return false;
    }
    if (!options.bPlay && !options.play.pngPrefix.empty())
    {
        error = "--png goes with --play";
        return false;
    }
    return true;
}

std::string RoundsUsage()
{
    return "usage: re-rounds EVENT_FOLDER [--map MAPFILE] [--play N [--png PREFIX] [--every K]]\n"
           "       re-rounds --file PATH\n"
           "  prints each round's contents and CRC and the level CRC; --play starts round N headless and\n"
           "  runs it until its groups have flown in and landed, writing PREFIX0000.png ... every K "
           "updates; --file reads one round, creature bank, LED settings or colour file and prints its "
           "line\n";
}
