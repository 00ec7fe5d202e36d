/*
 * Turns the program's arguments into one bounded line and reads the game's switches from it into
 * the program's globals. The GNU-style switches take a separate path: they are pulled out of argv,
 * which is compacted in place, so a caller that wants them off the game's line extracts them
 * before joining. The direct start counts only at the line's first character, while the other
 * switches are plain substring searches.
 */
#include "powder/App/CommandLine.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "powder/App/ProgramGlobals.h"

#include <cstring>
#include <string_view>

namespace
{

// A switch's position is the value stored in gLanguage, so the order must match the language
// numbers and the table must cover kNoLanguage entries.
constexpr const char* kLanguageSwitches[] = {"/en", "/fr", "/it", "/de", "/es", "/jp"};

// A hexadecimal digit's value; 0 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

void ReadDirectStart(const char* line)
{
    // The fixed characters are tested first, so a shorter line stops at its terminator.
    if (line[0] != '/' || line[1] != 'w' || line[2] == '\0' || line[3] != 's' || line[4] == '\0' ||
        line[5] != 'e' || line[6] == '\0')
        return;
    // World, stage and event are 1-based here, so HexDigit's 0 for a bad character also rejects
    // the start. "/w1s2eA" gives 0, 1 and 9 in the globals; text after the seventh character is
    // ignored.
    const int world = HexDigit(line[2]);
    const int stage = HexDigit(line[4]);
    const int event = HexDigit(line[6]);
    if (world == 0 || stage == 0 || event == 0)
        return;
    gStartWorld = world - 1;
    gStartStage = stage - 1;
    gStartEvent = event - 1;
    gDirectStart = 1;
}

} // namespace

const char* JoinCommandLine(int argc, const char* const* argv, char (&buffer)[kCommandLineBufferSize])
{
    std::memset(buffer, 0, sizeof(buffer));
    std::size_t used = 0;
    constexpr std::size_t kLimit = kCommandLineBufferSize - 1;
    for (int i = 1; i < argc && used < kLimit; ++i)
    {
        if (!argv[i])
            continue;
        // The blank may take the last free byte; room is then 0, nothing more is copied and the
        // terminator still fits at index 255.
        if (used > 0)
            buffer[used++] = ' ';
        const std::size_t length = std::strlen(argv[i]);
        const std::size_t room = kLimit - used;
        const std::size_t taken = length < room ? length : room;
        std::memcpy(buffer + used, argv[i], taken);
        used += taken;
    }
    buffer[used < kLimit ? used : kLimit] = '\0';
    return buffer[0] ? buffer : nullptr;
}

void ReadCommandLineSwitches(const char* line)
{
    if (!line)
        return;
    if (std::strstr(line, "/no_30fps_drops"))
        gAllow30FpsDrops = 0;
    if (std::strstr(line, "/noFP"))
        gNoFloatingPointSetup = true;
    for (int language = 0; language < kNoLanguage; ++language)
    {
        if (std::strstr(line, kLanguageSwitches[language]))
            gLanguage = language;
    }
    ReadDirectStart(line);
}

int TakeGnuSwitches(int argc, char** argv, TGnuSwitches& switches)
{
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument == "--help")
            switches.bHelp = true;
        else if (argument == "--version")
            switches.bVersion = true;
        else if (argument == "--edit")
            switches.bEdit = true;
        else if (argument.starts_with("--"))
        {
            if (switches.strUnknown.empty())
                switches.strUnknown = argument;
        }
        else
            argv[kept++] = argv[i];
    }
    // Entries from this count on keep their old pointers, so callers must go by the count.
    return kept;
}
