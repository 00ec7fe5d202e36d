/*
 * Converts between frames, bytes and seconds for a sample format, and compares version numbers.
 */
#include "audioengine/AudFormat.h"

#include <cmath>
#include <limits>

int AudFormatFrameSize(const AudFormat* format)
{
    if (format->bits <= 0 || format->channels <= 0)
        return 0;
    // Bits round down to whole bytes: 24-bit stereo gives 3 x 2 = 6, and 4-bit samples give 0.
    return (format->bits >> 3) * format->channels;
}

float AudFormatFramesToSeconds(const AudFormat* format, std::int32_t frames)
{
    return format->rate > 0 ? static_cast<float>(frames) / static_cast<float>(format->rate) : 0.0f;
}

std::int32_t AudFormatSecondsToFrames(const AudFormat* format, float seconds)
{
    // Double holds products that float would round; the cast below then drops any fraction.
    const double frames = static_cast<double>(format->rate) * static_cast<double>(seconds);
    // Out of range or NaN would be undefined as an integer.
    if (!(frames > -2147483648.0 && frames < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(frames);
}

int AudVersionCompare(int major, int minor, int revision)
{
    const int given[] = {major, minor, revision};
    const int engine[] = {0, 3, 0};
    for (int i = 0; i < 3; ++i)
    {
        // The first differing part decides: 0.2.9 is below 0.3.0 because 2 < 3, whatever the 9.
        if (given[i] != engine[i])
            return given[i] < engine[i] ? -1 : 1;
    }
    return 0;
}
