// re-zvdplay: plays a ".zvd" clip in a window over a checkerboard, prints its header and frame index
// (--info), or writes chosen frames as PNG files without a display (--png DIR --frames a,b,...).

#include "tools/zvdplay/ZvdInfo.h"
#include "tools/zvdplay/ZvdPng.h"
#include "tools/zvdplay/ZvdWindow.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void Usage()
{
    std::fprintf(stderr, "usage: re-zvdplay CLIP.zvd [--seconds S]\n"
                         "       re-zvdplay --info CLIP.zvd\n"
                         "       re-zvdplay --png DIR --frames A,B,... CLIP.zvd\n");
}

// Splits the list at commas and keeps its order and duplicates. Empty items are skipped, so "3,,7"
// gives 3 and 7; an item that does not start with a number becomes 0.
std::vector<std::uint32_t> ParseFrames(const std::string& list)
{
    std::vector<std::uint32_t> frames;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            frames.push_back(static_cast<std::uint32_t>(std::strtoul(item.c_str(), nullptr, 10)));
    return frames;
}
} // namespace

// Exactly one clip path is accepted, before or after the options; a second one leads to the usage
// text and exit code 2. Otherwise the exit code is that of the chosen mode.
int main(int argc, char** argv)
{
    std::string clip, pngFolder, frameList;
    bool info = false;
    // Zero means no time limit: the window then plays until it is closed.
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--info")
            info = true;
        else if (arg == "--png" && i + 1 < argc)
            pngFolder = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            frameList = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && clip.empty())
            clip = arg;
        else
        {
            Usage();
            return 2;
        }
    }
    if (clip.empty())
    {
        Usage();
        return 2;
    }
    // The modes are tried in a fixed order: --info wins over --png, and the window opens only when
    // neither is given.
    if (info)
        return PrintClipInfo(clip, stdout);
    // Without --frames only frame 0 is written.
    if (!pngFolder.empty())
        return WriteClipPngs(clip, pngFolder,
                             frameList.empty() ? std::vector<std::uint32_t>{0} : ParseFrames(frameList));
    return PlayClipInWindow(clip, seconds);
}
