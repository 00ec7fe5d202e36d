#pragma once

// Small clips for tests of video playback, written by our encoder into a test's working folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace video_test
{

struct TClipSpec
{
    std::uint32_t width = 64;
    std::uint32_t height = 32;
    std::uint32_t frames = 30;
    float fps = 30.0f;
    bool alpha = false;
    bool inter = false;
    std::uint32_t keyInterval = 8;
    std::uint8_t quality = 90;
};

// Frame i: eight vertical colour bars shifted by i pixels, alpha a horizontal ramp.
std::vector<std::uint8_t> ColourBarsRgba(const TClipSpec& layout, std::uint32_t frame);
// The encoded stream of those frames.
std::vector<std::uint8_t> EncodeClip(const TClipSpec& layout);
// Writes the stream to folder/name and returns the path relative to the working folder.
std::string WriteClip(const std::filesystem::path& folder, const std::string& name, const TClipSpec& layout);

} // namespace video_test
