/*
 * Builds predictable 16-bit sounds and in-memory sources, reads sources back to samples and hashes
 * bytes. Sounds and sources are returned with a reference that the calling test must release. The
 * blocks beneath them are released here, since the sound or source holds its own reference.
 */
#include "audioengine/tests/AudTestSupport.h"

#include <cstring>

namespace audtest
{

std::vector<std::int16_t> Ramp(int frames, int channels, int start)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i)
    {
        // Channels are 1000 apart and frames 37 apart, so swapped channels or a shifted frame show
        // up: from start 0, frame 2 of channel 1 is 2 * 37 + 1000 = 1074.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(start + i * 37 + c * 1000));
    }
    return samples;
}

AudSound* SoundFromSamples(const std::vector<std::int16_t>& samples, int rate, int channels)
{
    // The block size is in bytes, two for each 16-bit sample.
    AudMemory* block = AudMemoryCreate(samples.data(), static_cast<std::int32_t>(samples.size() * 2));
    const AudFormat format{rate, 16, channels};
    AudSound* sound = AudSoundCreate(block, &format);
    AudMemoryRelease(block);
    return sound;
}

AudSound* CountingSound(int frames, int channels, int rate)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(i));
    }
    return SoundFromSamples(samples, rate, channels);
}

AudDataSource* MemorySourceOver(const std::string& bytes)
{
    AudMemory* block = AudMemoryCreate(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    AudDataSource* source = AudDataSourceCreateMemory(block);
    AudMemoryRelease(block);
    return source;
}

std::vector<std::int16_t> ReadAll(AudSampleSource* source, int chunk)
{
    std::vector<std::int16_t> all;
    const int channels = source->format.channels;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(chunk) * channels);
    for (;;)
    {
        const std::int32_t got = AudSampleSourceRead(source, buffer.data(), chunk, nullptr, nullptr);
        // Zero frames and a negative result both end the reading; what was read before is still
        // returned.
        if (got <= 0)
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + got * channels);
    }
    return all;
}

std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    // Going through unsigned char keeps bytes above 127 from being sign-extended into the upper
    // bits of the hash. An empty string returns the starting value.
    for (unsigned char byte : bytes)
    {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace audtest
