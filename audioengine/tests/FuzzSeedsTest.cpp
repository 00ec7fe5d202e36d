// Replays the fuzz targets' seeds (the sample files the writers make) and damaged forms of each:
// every one truncated at many points and with bytes flipped.

#include "audioengine/fuzz/SoundFromBytes.h"
#include "tools/audiofiles/AudioSamples.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using FuzzBody = int (*)(const std::uint8_t*, std::size_t);

void ReplayWithDamage(const std::vector<audiofiles::NamedFile>& seeds, FuzzBody body)
{
    std::mt19937 random(99);
    for (const audiofiles::NamedFile& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(seed.bytes.data());
        body(bytes, seed.bytes.size());
        const std::size_t step = std::max<std::size_t>(1, seed.bytes.size() / 40);
        for (std::size_t cut = 0; cut < seed.bytes.size(); cut += step)
            body(bytes, cut);
        for (int flip = 0; flip < 60; ++flip)
        {
            std::string damaged = seed.bytes;
            for (int i = 0; i < 1 + flip % 4; ++i)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            body(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size());
        }
    }
}

TEST(AudioFuzzSeeds, WavSeedsAndTheirDamagedFormsReplay)
{
    ReplayWithDamage(audiofiles::WavSamples(), WavFuzzOne);
}

TEST(AudioFuzzSeeds, OggSeedsAndTheirDamagedFormsReplay)
{
    ReplayWithDamage(audiofiles::OggSamples(), OggFuzzOne);
}

} // namespace
