/*
 * Parses the manifest text into clip entries, line by line, stopping at the first bad line. A line
 * is split at whitespace and read from its end: flags first, then four numbers, and what remains
 * is the path.
 */
#include "tools/zvdenc/ClipManifest.h"

#include <cstdlib>
#include <sstream>

namespace
{
bool ToNumber(const std::string& token, std::uint32_t& value)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(token.c_str(), &end, 10);
    // strtoul accepts an empty string as 0, hence the separate test. The limit of 65535 matches
    // the 16-bit sizes the encoder hands to the writer.
    if (token.empty() || *end != '\0' || v > 0xFFFFu)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Paths may hold spaces ("Flying Icons/..."): the numbers and flags are taken from the end.
bool ParseLine(const std::string& line, TClipEntry& clip)
{
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;)
        tokens.push_back(token);
    // Flags may come in any order; the first token from the end that is none of them stops the
    // loop.
    for (;;)
    {
        bool* flag = nullptr;
        if (!tokens.empty() && tokens.back() == "inter")
            flag = &clip.inter;
        else if (!tokens.empty() && tokens.back() == "audio")
            flag = &clip.audio;
        else if (!tokens.empty() && tokens.back() == "bare")
            flag = &clip.bare;
        else if (!tokens.empty() && tokens.back() == "face")
            flag = &clip.face;
        if (!flag)
            break;
        *flag = true;
        tokens.pop_back();
    }
    std::uint32_t alpha = 0;
    const std::size_t n = tokens.size();
    // The count is tested first because n is unsigned and n - 4 would wrap on a short line.
    if (n < 5 || !ToNumber(tokens[n - 4], clip.width) || !ToNumber(tokens[n - 3], clip.height) ||
        !ToNumber(tokens[n - 2], clip.frames) || !ToNumber(tokens[n - 1], alpha) || alpha > 1)
        return false;
    clip.alpha = alpha == 1;
    clip.path = tokens[0];
    // "Flying Icons/a.zvd 64 64 30 1" gives n = 6, so only token 1 is joined to token 0. A run of
    // spaces in a path becomes one space.
    for (std::size_t i = 1; i + 4 < n; ++i)
        clip.path += " " + tokens[i];
    // Zero is a multiple of 16, so it needs its own tests.
    return clip.width % 16 == 0 && clip.height % 16 == 0 && clip.width && clip.height && clip.frames;
}
} // namespace

bool ParseClipManifest(const std::string& text, std::vector<TClipEntry>& clips, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#')
            continue;
        TClipEntry clip;
        if (!ParseLine(line, clip))
        {
            error = "manifest line " + std::to_string(number) +
                    ": expected <path> <width> <height> <frames> <alpha 0|1> [inter] [audio] [bare] [face], "
                    "sizes "
                    "multiples of 16";
            return false;
        }
        clips.push_back(clip);
    }
    return true;
}
