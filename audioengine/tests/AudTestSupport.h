#pragma once

// Small helpers the audio engine's tests share: engine memory set up per test, sounds and sources from
// samples, data sources over bytes, and an FNV-1a hash of renders.

#include "audioengine/AudioEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace audtest
{

// Every test starts with the default allocator table.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { AudInitialize(nullptr); }
    void TearDown() override { AudShutdown(); }
};

std::vector<std::int16_t> Ramp(int frames, int channels, int start = 0);
AudSound* SoundFromSamples(const std::vector<std::int16_t>& samples, int rate, int channels);
// A sound of `frames` frames whose frame i carries the value i (both channels for stereo).
AudSound* CountingSound(int frames, int channels = 1, int rate = 44100);
AudDataSource* MemorySourceOver(const std::string& bytes);
// Reads every frame the source delivers, `chunk` frames at a time.
std::vector<std::int16_t> ReadAll(AudSampleSource* source, int chunk = 1000);
std::uint64_t Fnv1a(const std::string& bytes);

} // namespace audtest
