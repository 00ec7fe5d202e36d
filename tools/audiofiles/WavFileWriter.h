#pragma once

// Writes RIFF/WAVE files of any PCM layout, including the odd ones a reader must cope with: 8, 16 or
// 24 bits, extra chunks (odd-sized ones with their pad byte), a longer "fmt " chunk, "data" before
// "fmt ". Used by the audio tests for fixtures and fuzz seeds, and by the sound generators.

#include <cstdint>
#include <string>
#include <vector>

namespace audiofiles
{

struct WavChunk
{
    std::string id; // four characters
    std::string bytes;
};

struct WavSpec
{
    std::uint32_t rate = 44100;
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
    // Interleaved samples in the range of the sample width (8-bit: -128..127, stored unsigned as WAV
    // stores them; 16-bit: -32768..32767; 24-bit: -8388608..8388607).
    std::vector<std::int32_t> samples;
    // 16 or more; bytes past 16 are written as zeros (an 18-byte chunk carries cbSize).
    std::uint32_t fmtSize = 16;
    // Chunks written between "fmt " and "data" (or before "data" when it comes first).
    std::vector<WavChunk> extraChunks;
    bool dataBeforeFmt = false;
};

// A plain format: "fmt " of 16 bytes, then "data".
WavSpec PcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bitsPerSample,
               std::vector<std::int32_t> samples);

// The file's bytes; the RIFF size and the data size are those of the bytes written.
std::string WavBytes(const WavSpec& wavFormat);

// 16-bit samples from floats in -1..1 (clamped, rounded).
std::vector<std::int32_t> ToInt16Samples(const std::vector<float>& samples);

bool WriteBytesToFile(const std::string& path, const std::string& bytes);

} // namespace audiofiles
