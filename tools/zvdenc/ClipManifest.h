#pragma once

// The list of sample clips the build encodes: one clip a line, "<path under Data/> <width> <height>
// <frames> <alpha 0|1> [inter] [audio] [bare] [face]"; '#' starts a comment line.

#include <cstdint>
#include <string>
#include <vector>

struct TClipEntry
{
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0;
    bool alpha = false;
    bool inter = false;
    bool audio = false;
    // A panel the game writes its own numbers and icons over: no title, frame number or moving disc.
    bool bare = false;
    // A face's eyes or mouth, drawn on a body: only the part is opaque, with no title, frame number or
    // disc.
    bool face = false;
};

// Reads the manifest text; false with a message naming the line when a line does not parse.
bool ParseClipManifest(const std::string& text, std::vector<TClipEntry>& clips, std::string& error);
