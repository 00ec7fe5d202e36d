#pragma once

#include "coreengine/math/Random.h"

#include <emmintrin.h>

#include <cstdint>

// Four independent xorshift generators in the lanes of one register: four uniform draws for a few
// operations, for effects that shape only what is drawn (never the simulation, never a replay) and make
// thousands of draws a step. Seeded from a pair of words without drawing from where those came from.
class CRandomLanes
{
public:
    explicit CRandomLanes(RandomSeeds seeds)
    {
        alignas(16) std::uint32_t aLanes[4];
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            const std::uint32_t dwLane = Mix(seeds.z ^ Mix(seeds.w + i * 0x9E3779B9u));
            // Zero is the one word xorshift never leaves.
            aLanes[i] = dwLane != 0u ? dwLane : 0x6C078965u + i;
        }
        m_State = _mm_load_si128(reinterpret_cast<const __m128i*>(aLanes));
    }

    // Four draws in [0, 1): the top 24 bits of each lane's next word.
    __m128 NextUnits()
    {
        __m128i x = m_State;
        x = _mm_xor_si128(x, _mm_slli_epi32(x, 13));
        x = _mm_xor_si128(x, _mm_srli_epi32(x, 17));
        x = _mm_xor_si128(x, _mm_slli_epi32(x, 5));
        m_State = x;
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(x, 8)), _mm_set1_ps(0x1.0p-24f));
    }

private:
    // A 32-bit finaliser that spreads every input bit over the whole word.
    static std::uint32_t Mix(std::uint32_t h)
    {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        return h ^ (h >> 16);
    }

    __m128i m_State;
};
