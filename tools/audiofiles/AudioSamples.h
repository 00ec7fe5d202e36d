#pragma once

// The small set of WAV and Ogg files the audio tests read and the audio fuzz targets start from: every
// layout the readers must take (8/16/24-bit, LIST and odd-sized chunks with pad bytes, an 18-byte
// "fmt ", "data" before "fmt ") and must refuse or cut short (3 channels, a chained stream whose second
// link changes the channel count).

#include <cstdint>
#include <string>
#include <vector>

namespace audiofiles
{

struct NamedFile
{
    std::string name;
    std::string bytes;
};

// A short stereo or mono ramp of 16-bit samples: sample i of channel c is (i * 37 + c * 1000) wrapped
// into the 16-bit range, so any misplaced byte shows.
std::vector<std::int32_t> RampSamples(int frames, int channels);

std::vector<NamedFile> WavSamples();
std::vector<NamedFile> OggSamples();

} // namespace audiofiles
