// re-sample-rounds: writes the generated rounds of the sample Freestyle event into a folder.

#include "tools/rounds/SampleRounds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // The option counts only when two arguments are given, and the folder is then argv[2]; with
    // one argument option stays empty and argv[1] is the folder.
    const std::string option = argc == 3 ? argv[1] : "";
    const bool bRoundsEvent = option == "--rounds-event";
    const bool bBanks = option == "--banks";
    // Two arguments with an unknown first one end here too, since neither flag is set. Exit code 2
    // means wrong usage, while 1 is kept for files that could not be written.
    if (argc != 2 && !bRoundsEvent && !bBanks)
    {
        std::fprintf(stderr, "usage: re-sample-rounds [--rounds-event | --banks] OUTPUT_FOLDER\n"
                             "  writes Round1.XML and Round2.XML of the sample Freestyle event; with\n"
                             "  --rounds-event Round1.XML to Round3.XML of the sample rounds event; with\n"
                             "  --banks the four sample creature banks\n");
        return 2;
    }
    std::string error;
    const std::vector<std::string> written = bRoundsEvent ? WriteRoundsEventRounds(argv[2], error)
                                             : bBanks     ? WriteSampleBanks(argv[2], error)
                                                          : WriteSampleRounds(argv[1], error);
    // The writers return no paths at all on failure, so an empty list is the only sign of it.
    if (written.empty())
    {
        std::fprintf(stderr, "re-sample-rounds: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    return 0;
}
