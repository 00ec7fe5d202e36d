// re-scenepng: pictures of a stepped scene without a graphics device, for looking at the physics.
#include "tools/scenepng/ScenePngRun.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help")
    {
        std::fputs(ScenePngUsage().c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    TScenePngOptions options;
    std::string error;
    if (!ParseScenePngOptions(args, options, error))
    {
        std::fprintf(stderr, "re-scenepng: %s\n%s", error.c_str(), ScenePngUsage().c_str());
        return 2;
    }
    const std::vector<std::string> written = WriteScenePictures(options, error);
    if (written.empty())
    {
        std::fprintf(stderr, "re-scenepng: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu pictures, %s to %s\n", written.size(), written.front().c_str(), written.back().c_str());
    return 0;
}
