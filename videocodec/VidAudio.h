#pragma once

// The sample codecs of a stream's audio chunks: G.711 mu-law and IMA ADPCM on signed 16-bit samples.
// Every ADPCM chunk starts from predictor 0 and step index 0; codes fill bytes high nibble first.

#include <cstdint>

inline constexpr int kVidAudioModeMuLaw = 1;
inline constexpr int kVidAudioModeAdpcm = 2;

std::uint8_t VidMuLawEncode(std::int16_t sample);
std::int16_t VidMuLawDecode(std::uint8_t code);

// Decodes n chunk bytes into out (capacity in bytes). Mode 1: one sample per byte, written only for
// 16-bit samples; the length reported is 2n bytes in any case. Mode 2: n rounded down to even samples
// from the first n / 2 bytes, 2 bytes each, for 16-bit samples (length 0 otherwise). Other modes
// give length 0. Returns 0 (and length 0) when the output does not fit, else 1.
int VidAudioDecodeChunk(const std::uint8_t* in, std::uint32_t n, std::int16_t* out, std::uint32_t capacity,
                        std::uint32_t* outLength, std::uint8_t sampleBits, int mode);

// Encodes 16-bit samples (inBytes / 2 of them) into out. Mode 1: one byte per sample, length = the
// sample count. Mode 2: two codes per byte (an odd last sample leaves its low nibble 0), length = the
// sample count rounded down to even (twice the bytes written), the convention mode 2 decoding reads.
// Other sizes or modes give length 0.
void VidAudioEncodeChunk(const std::int16_t* samples, std::uint32_t inBytes, std::uint8_t* out,
                         std::uint32_t* outLength, std::uint8_t sampleBits, int mode);

// Plain ADPCM helpers outside the chunk convention: encode writes count / 2 bytes and returns that;
// decode produces 2 x count samples and returns that count.
std::uint32_t VidAdpcmEncode(const std::int16_t* samples, std::uint32_t count, std::uint8_t* out);
std::uint32_t VidAdpcmDecode(const std::uint8_t* codes, std::uint32_t count, std::int16_t* out);
