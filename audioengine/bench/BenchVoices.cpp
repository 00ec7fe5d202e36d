/*
 * Builds the material the mixers are compared on: noise from fixed seeds, made once on first use,
 * and a list of voices that point into it rather than own a copy.
 */
#include "audioengine/bench/BenchVoices.h"

#include <random>

namespace audbench
{

namespace
{

std::vector<std::int16_t> Noise(int samples, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-8000, 8000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (auto& s : out)
        s = static_cast<std::int16_t>(value(random));
    return out;
}

} // namespace

const std::vector<std::int16_t>& MonoNoise()
{
    static const std::vector<std::int16_t> noise = Noise(2 * 22050, 1);
    return noise;
}

const std::vector<std::int16_t>& StereoNoise()
{
    // Interleaved: 2 seconds * 44100 frames * 2 channels = 176400 samples.
    static const std::vector<std::int16_t> noise = Noise(2 * 44100 * 2, 2);
    return noise;
}

std::vector<BenchVoice> BenchVoices(int count)
{
    std::vector<BenchVoice> voices;
    for (int i = 0; i < count; ++i)
    {
        const bool mono = i % 2 == 0;
        // Runs from 0 at the first voice to 1 at the last: with 5 voices, voice 2 gets 0.5 and so
        // pitch 1.1 and pan 0. A single voice takes 0.5, which avoids a division by zero.
        const float spread = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
        voices.push_back(BenchVoice{mono ? 22050 : 44100, mono ? 1 : 2, 0.8f + 0.6f * spread,
                                    -0.8f + 1.6f * spread, mono ? &MonoNoise() : &StereoNoise()});
    }
    return voices;
}

} // namespace audbench
