#pragma once

// The sample format of a source, a sound or the output, and the engine's version.

#include <cstdint>

struct AudFormat
{
    std::int32_t rate;
    std::int32_t bits;
    std::int32_t channels;
};

// (bits / 8) x channels; 0 for a format that has no whole byte per sample.
int AudFormatFrameSize(const AudFormat* format);
float AudFormatFramesToSeconds(const AudFormat* format, std::int32_t frames);
std::int32_t AudFormatSecondsToFrames(const AudFormat* format, float seconds);
// -1, 0 or 1 as the given version is below, equal to or above the engine's version 0.3.0.
int AudVersionCompare(int major, int minor, int revision);
