// re-soundcheck: plays the game's sounds from a content folder (a development aid).

#include "tools/soundcheck/SoundCheckSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// Returns the exit code 2 so that main can hand it straight back for a wrong command line.
int Usage()
{
    std::fprintf(stderr, "usage: re-soundcheck [--root DIR] [--output sdl|null|wav:FILE] [--seconds S] MODE\n"
                         "modes:\n"
                         "  --slot N          play one effect slot (0 .. 215)\n"
                         "  --all             list all 216 slots with their names and play each\n"
                         "  --level-music L   play music loop L, printing the beat position at each click\n"
                         "  --menu            cross-fade from the menu music to level music and back\n"
                         "  --crowd           feed the crowd a round's scores, printing the cheers started\n"
                         "DIR holds Data.pak or Data/ (default: the working folder).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string root = ".";
    std::string output = "sdl";
    std::string mode;
    int value = 0;
    // Stays negative unless --seconds is given; a value of zero or less, or text that atof reads
    // as 0, also selects the default of the chosen mode.
    float seconds = -1.0f;
    for (int i = 1; i < argc; ++i)
    {
        // An option that needs a value but stands last matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        const std::string arg = argv[i];
        if (arg == "--root" && hasValue)
            root = argv[++i];
        else if (arg == "--output" && hasValue)
            output = argv[++i];
        else if (arg == "--seconds" && hasValue)
            seconds = static_cast<float>(std::atof(argv[++i]));
        else if ((arg == "--slot" || arg == "--level-music") && hasValue)
        {
            // The last mode on the command line wins, as each one overwrites the mode before it.
            mode = arg;
            char* end = nullptr;
            value = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // The number must use up the whole argument: "20" passes, while "x" or "20a" leaves
            // end on a letter and is refused.
            if (!end || *end)
                return Usage();
        }
        else if (arg == "--all" || arg == "--menu" || arg == "--crowd")
            mode = arg;
        else
            return Usage();
    }
    if (mode.empty())
        return Usage();
    std::error_code error;
    // Comes before the session is built, because the session looks up Data.pak and Data/ relative
    // to the working folder.
    std::filesystem::current_path(root, error);
    if (error)
    {
        std::fprintf(stderr, "re-soundcheck: cannot enter %s: %s\n", root.c_str(), error.message().c_str());
        return 1;
    }
    soundcheck::CSoundCheckSession session(output);
    if (!session.OpenContent())
    {
        std::fprintf(stderr, "re-soundcheck: %s holds no Data.pak or Data/ with sounds\n", root.c_str());
        return 1;
    }
    // Only the speaker output plays the slots of --all one after another; with null or WAV output
    // they are just listed.
    const bool listening = output == "sdl";
    if (mode == "--slot")
        return soundcheck::PlaySlot(session, value, stdout);
    if (mode == "--all")
        return soundcheck::WalkAllSlots(session, listening, stdout);
    if (mode == "--level-music")
        return soundcheck::PlayLevelMusic(session, value, seconds > 0.0f ? seconds : 40.0f, stdout);
    if (mode == "--menu")
        return soundcheck::CrossFadeMenuMusic(session, seconds > 0.0f ? seconds : 9.0f, stdout);
    // The parser accepts no other mode, so what remains here is --crowd.
    return soundcheck::RunCrowd(session, seconds > 0.0f ? seconds : 16.0f, stdout);
}
