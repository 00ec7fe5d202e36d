#pragma once

// The voices every mixer in the comparison plays: half mono 22050 Hz, half stereo 44100 Hz, at pitches
// spread over 0.8 .. 1.4 and pans over -0.8 .. 0.8, each sound two seconds of noise.

#include <cstdint>
#include <vector>

namespace audbench
{

struct BenchVoice
{
    int rate;
    int channels;
    float pitch;
    float pan;
    const std::vector<std::int16_t>* samples;
};

constexpr int kMixFrames = 512;

const std::vector<std::int16_t>& MonoNoise();
const std::vector<std::int16_t>& StereoNoise();
std::vector<BenchVoice> BenchVoices(int count);

} // namespace audbench
