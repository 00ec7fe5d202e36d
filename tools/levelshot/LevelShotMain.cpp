/*
 * Turns the command line into options and runs the shot with them. Arguments that do not parse
 * print the reason and the usage to stderr and exit with 2; otherwise the run's result is the exit
 * code.
 */
#include "tools/levelshot/LevelShot.h"

#include <cstdio>

int main(int argc, char** argv)
{
    TLevelShotOptions options;
    std::string error;
    if (!ParseLevelShotOptions(argc, argv, options, error))
    {
        std::fprintf(stderr,
                     "re-levelshot: %s\nusage: re-levelshot [--event W,S,E] [--updates N] [--drobbles N] "
                     "[--map MAP.XML] [--post 0|1] [--out FILE.png] [--passes PREFIX] [--frames A,B,...] "
                     "[--script follow[@N],action[@N]] [--pick 0|1] [--shape NAME] [--drops N] "
                     "[--ribbons N] [--cannons PATTERN] [--led] [--flash N]\n",
                     error.c_str());
        return 2;
    }
    return RunLevelShot(options);
}
