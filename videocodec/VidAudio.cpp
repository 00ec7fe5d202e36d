/*
 * Converts 16-bit samples to and from mu-law bytes and 4-bit ADPCM codes, for single samples,
 * audio chunks and plain buffers. Mu-law treats samples independently: encoding finds the segment
 * through a small exponent table, and decoding is a lookup in a table built on first use. ADPCM
 * carries a running predictor and step index from sample to sample, so codes must be decoded in
 * order, from the same zero state the encoder started with. The chunk functions choose the codec
 * by mode and report lengths through a pointer that is zeroed first, so early returns leave it at
 * 0.
 */
#include "videocodec/VidAudio.h"

#include <algorithm>

namespace
{
// clang-format off
constexpr std::int16_t kStepTable[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73,
    80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494,
    544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
    2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the full 4-bit code. Magnitudes 0 to 3 shrink the step by one entry and 4 to 7 grow
// it by 2 to 8; both halves are equal because the sign bit has no influence on the step.
constexpr std::int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// clang-format on
constexpr std::int32_t kMuLawClip = 32635;
// Clip plus bias is 32767, so a biased magnitude stays within 15 bits and its top eight bits fit
// the exponent table.
constexpr std::int32_t kMuLawBias = 132;

struct TExponentTable
{
    std::uint8_t v[256];
    TExponentTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Counts the bits of i above bit 0, which is the position of the highest set bit: 1
            // gives 0, 8 gives 3 and 255 gives 7.
            int exponent = 0;
            for (int x = i >> 1; x > 0; x >>= 1)
                ++exponent;
            v[i] = static_cast<std::uint8_t>(exponent);
        }
    }
};

struct TMuLawTable
{
    std::int16_t v[256];
    TMuLawTable()
    {
        for (int code = 0; code < 256; ++code)
        {
            // Mu-law bytes are stored inverted. Code 0xCE becomes 0x31: (1 << 3) + 132 = 140,
            // shifted by 3 is 1120, and less the bias gives 988.
            const int u = ~code & 0xFF;
            int t = ((u & 0x0F) << 3) + kMuLawBias;
            t <<= (u & 0x70) >> 4;
            v[code] = static_cast<std::int16_t>((u & 0x80) ? kMuLawBias - t : t - kMuLawBias);
        }
    }
};

const std::uint8_t* ExponentTable()
{
    static const TExponentTable table;
    return table.v;
}

const std::int16_t* MuLawTable()
{
    static const TMuLawTable table;
    return table.v;
}

// Encode and Decode must change predictor and index identically, or the two sides drift apart for
// the rest of the chunk. The clamps keep the predictor in 16 bits and the index inside the 89
// steps.
struct TAdpcmState
{
    std::int32_t predictor = 0;
    std::int32_t index = 0;

    std::uint8_t Encode(std::int16_t sample)
    {
        const std::int32_t step = kStepTable[index];
        std::int32_t d = sample - predictor;
        const int sign = d < 0 ? 8 : 0;
        if (d < 0)
            d = -d;
        int code = 0;
        // v rebuilds the difference exactly as Decode will, including the truncating shifts. From
        // the zero state, sample 10 meets step 7: code 4 leaves 3, code 2 leaves 0, so the code is
        // 6, the predictor becomes 10 and the index 6.
        std::int32_t v = step >> 3;
        if (d >= step)
        {
            code = 4;
            d -= step;
            v += step;
        }
        if (d >= step >> 1)
        {
            code |= 2;
            d -= step >> 1;
            v += step >> 1;
        }
        if (d >= step >> 2)
        {
            code |= 1;
            v += step >> 2;
        }
        predictor = std::clamp(sign ? predictor - v : predictor + v, -32768, 32767);
        index = std::clamp(index + kIndexTable[code | sign], 0, 88);
        return static_cast<std::uint8_t>(code | sign);
    }

    std::int16_t Decode(int code)
    {
        const std::int32_t step = kStepTable[index];
        index = std::clamp(index + kIndexTable[code & 15], 0, 88);
        std::int32_t v = step >> 3;
        if (code & 4)
            v += step;
        if (code & 2)
            v += step >> 1;
        if (code & 1)
            v += step >> 2;
        predictor = std::clamp((code & 8) ? predictor - v : predictor + v, -32768, 32767);
        return static_cast<std::int16_t>(predictor);
    }
};
} // namespace

std::uint8_t VidMuLawEncode(std::int16_t sample)
{
    const int sign = sample < 0 ? 0x80 : 0;
    // Widened before negation, because -32768 has no positive 16-bit counterpart.
    std::int32_t magnitude = sample < 0 ? -std::int32_t{sample} : sample;
    magnitude = std::min(magnitude, kMuLawClip) + kMuLawBias;
    const int exponent = ExponentTable()[(magnitude >> 7) & 0xFF];
    // Takes the four bits below the leading one. Sample 1000 becomes 1132 with exponent 3 and
    // mantissa 1, and 0x31 inverted is 0xCE.
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::int16_t VidMuLawDecode(std::uint8_t code)
{
    return MuLawTable()[code];
}

int VidAudioDecodeChunk(const std::uint8_t* in, std::uint32_t n, std::int16_t* out, std::uint32_t capacity,
                        std::uint32_t* outLength, std::uint8_t sampleBits, int mode)
{
    *outLength = 0;
    if (mode == kVidAudioModeMuLaw)
    {
        // Computed in 64 bits so that doubling a large n cannot wrap past the capacity test.
        if (std::uint64_t{n} * 2 > capacity)
            return 0;
        if (sampleBits == 16)
            for (std::uint32_t i = 0; i < n; ++i)
                out[i] = MuLawTable()[in[i]];
        *outLength = n * 2;
        return 1;
    }
    if (mode == kVidAudioModeAdpcm)
    {
        if (sampleBits != 16)
            return 1;
        // Here n counts samples, not bytes: n = 5 decodes 4 samples from 2 bytes and reports 8
        // output bytes.
        const std::uint32_t samples = n & ~1u;
        if (std::uint64_t{samples} * 2 > capacity)
            return 0;
        TAdpcmState state;
        for (std::uint32_t i = 0; i < samples; i += 2)
        {
            out[i] = state.Decode(in[i / 2] >> 4);
            out[i + 1] = state.Decode(in[i / 2] & 15);
        }
        *outLength = samples * 2;
        return 1;
    }
    return 1;
}

void VidAudioEncodeChunk(const std::int16_t* samples, std::uint32_t inBytes, std::uint8_t* out,
                         std::uint32_t* outLength, std::uint8_t sampleBits, int mode)
{
    *outLength = 0;
    if (sampleBits != 16)
        return;
    const std::uint32_t count = inBytes / 2;
    if (mode == kVidAudioModeMuLaw)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = VidMuLawEncode(samples[i]);
        *outLength = count;
    }
    else if (mode == kVidAudioModeAdpcm)
    {
        TAdpcmState state;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint8_t code = state.Encode(samples[i]);
            // The even sample assigns the whole byte, so out needs no clearing beforehand; the odd
            // sample then adds the low nibble.
            if (i % 2 == 0)
                out[i / 2] = static_cast<std::uint8_t>(code << 4);
            else
                out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | code);
        }
        *outLength = count & ~1u;
    }
}

std::uint32_t VidAdpcmEncode(const std::int16_t* samples, std::uint32_t count, std::uint8_t* out)
{
    TAdpcmState state;
    for (std::uint32_t i = 0; i + 1 < count; i += 2)
    {
        // Encoded in its own statement because both calls change the state and the operands of |
        // have no fixed evaluation order.
        const std::uint8_t high = state.Encode(samples[i]);
        out[i / 2] = static_cast<std::uint8_t>((high << 4) | state.Encode(samples[i + 1]));
    }
    return count / 2;
}

std::uint32_t VidAdpcmDecode(const std::uint8_t* codes, std::uint32_t count, std::int16_t* out)
{
    // Here count is in bytes, so out needs room for twice as many samples.
    TAdpcmState state;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        out[2 * i] = state.Decode(codes[i] >> 4);
        out[2 * i + 1] = state.Decode(codes[i] & 15);
    }
    return count * 2;
}
