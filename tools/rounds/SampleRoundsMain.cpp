// re-sample-rounds: writes the generated rounds of the sample Freestyle event into a folder.

#include "tools/rounds/SampleRounds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool bRoundsEvent = argc == 3 && std::string(argv[1]) == "--rounds-event";
    if (argc != 2 && !bRoundsEvent)
    {
        std::fprintf(stderr, "usage: re-sample-rounds [--rounds-event] OUTPUT_FOLDER\n"
                             "  writes Round1.XML and Round2.XML of the sample Freestyle event, or with\n"
                             "  --rounds-event Round1.XML to Round3.XML of the sample rounds event\n");
        return 2;
    }
    std::string error;
    const std::vector<std::string> written =
        bRoundsEvent ? WriteRoundsEventRounds(argv[2], error) : WriteSampleRounds(argv[1], error);
    if (written.empty())
    {
        std::fprintf(stderr, "re-sample-rounds: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    return 0;
}
