// CRC-32 by folding 128-bit lanes with the carry-less multiply instruction, for x86 processors that
// have it. Each lane is multiplied by x^n mod P for the distance it is moved forward, so four lanes fold
// 64 bytes per step without waiting on one another; at the end the lanes fold into one, which is
// reduced to 64 and then 32 bits (the last step by Barrett reduction). All constants are in the
// bit-reflected domain of the polynomial.

#include "coreengine/Checksum/Crc32Kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#define RE_CRC32_CARRYLESS_MULTIPLY 1
#include <immintrin.h>
#endif

#if RE_CRC32_CARRYLESS_MULTIPLY

#define RE_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

namespace
{

// x^(512+32) and x^(512-32) mod P: moves a lane forward by four lanes.
constexpr long long kFoldBy4Low = 0x154442bd4LL;
constexpr long long kFoldBy4High = 0x1c6e41596LL;
// x^(128+32) and x^(128-32) mod P: moves a lane forward by one lane.
constexpr long long kFoldBy1Low = 0x1751997d0LL;
constexpr long long kFoldBy1High = 0x0ccaa009eLL;
// x^64 mod P: folds 96 bits to 64.
constexpr long long kFold64 = 0x163cd6124LL;
// The polynomial and floor(x^64 / P) for the Barrett reduction.
constexpr long long kPolynomial = 0x1db710641LL;
constexpr long long kBarrettQuotient = 0x1f7011641LL;

constexpr std::size_t kLaneBytes = 16;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kBlockBytes = kLaneBytes * kLanes;

RE_CRC32_TARGET __m128i LoadLane(const std::uint8_t* data)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

// The lane moved forward by the constants' distance, combined with the lane found there.
RE_CRC32_TARGET __m128i FoldLane(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

RE_CRC32_TARGET std::uint32_t ReduceLane(__m128i lane)
{
    const __m128i low32Mask = _mm_setr_epi32(-1, 0, -1, 0);

    // 128 bits to 96: the low half moved onto the high half.
    const __m128i foldConstants = _mm_set_epi64x(kFoldBy1High, kFoldBy1Low);
    __m128i value = _mm_xor_si128(_mm_srli_si128(lane, 8), _mm_clmulepi64_si128(lane, foldConstants, 0x10));

    // 96 bits to 64.
    const __m128i fold64 = _mm_set_epi64x(0, kFold64);
    const __m128i upper = _mm_srli_si128(value, 4);
    value = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(value, low32Mask), fold64, 0x00), upper);

    // Barrett reduction of 64 bits to 32.
    const __m128i barrett = _mm_set_epi64x(kBarrettQuotient, kPolynomial);
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(value, low32Mask), barrett, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32Mask), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(value, quotient), 1));
}

// Needs at least one block of 64 bytes; consumes whole lanes of 16 and returns how many bytes it took.
RE_CRC32_TARGET std::uint32_t FoldLanes(std::uint32_t reg, const std::uint8_t* data, std::size_t length,
                                        std::size_t& consumed)
{
    const std::uint8_t* const start = data;
    __m128i lane0 = _mm_xor_si128(LoadLane(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i lane1 = LoadLane(data + 16);
    __m128i lane2 = LoadLane(data + 32);
    __m128i lane3 = LoadLane(data + 48);
    data += kBlockBytes;
    length -= kBlockBytes;

    const __m128i by4 = _mm_set_epi64x(kFoldBy4High, kFoldBy4Low);
    while (length >= kBlockBytes)
    {
        lane0 = FoldLane(lane0, by4, LoadLane(data));
        lane1 = FoldLane(lane1, by4, LoadLane(data + 16));
        lane2 = FoldLane(lane2, by4, LoadLane(data + 32));
        lane3 = FoldLane(lane3, by4, LoadLane(data + 48));
        data += kBlockBytes;
        length -= kBlockBytes;
    }

    const __m128i by1 = _mm_set_epi64x(kFoldBy1High, kFoldBy1Low);
    __m128i lane = FoldLane(lane0, by1, lane1);
    lane = FoldLane(lane, by1, lane2);
    lane = FoldLane(lane, by1, lane3);
    while (length >= kLaneBytes)
    {
        lane = FoldLane(lane, by1, LoadLane(data));
        data += kLaneBytes;
        length -= kLaneBytes;
    }
    consumed = static_cast<std::size_t>(data - start);
    return ReduceLane(lane);
}

} // namespace

bool Crc32CarrylessMultiplyAvailable()
{
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}

std::uint32_t Crc32RegisterCarrylessMultiply(std::uint32_t reg, const std::uint8_t* data, std::size_t length)
{
    if (length >= kBlockBytes)
    {
        std::size_t consumed = 0;
        reg = FoldLanes(reg, data, length, consumed);
        data += consumed;
        length -= consumed;
    }
    return Crc32RegisterSlicingBy8(reg, data, length);
}

#else

bool Crc32CarrylessMultiplyAvailable()
{
    return false;
}

std::uint32_t Crc32RegisterCarrylessMultiply(std::uint32_t reg, const std::uint8_t* data, std::size_t length)
{
    return Crc32RegisterSlicingBy8(reg, data, length);
}

#endif
