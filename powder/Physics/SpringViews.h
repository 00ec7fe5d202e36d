#pragma once

#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"

#include <cstdint>

// What the spring pass reads of a spring, copied out of its record in the order the pass solves the
// springs: the pass then reads one sequential stream of 20-byte entries instead of a list of pointers
// to 32-byte records spread over the pool. K, D and the rest length come first, as in the record, so
// the four lanes at m_fK hold (K, D, rest length, a word no force reads) in both. The balls are byte
// offsets from the first record of the world's ball pool.
struct TStreamedSpring
{
    float m_fK;
    float m_fD;
    float m_fRestLength;
    std::uint32_t m_nBall0;
    std::uint32_t m_nBall1;
};

static_assert(sizeof(TStreamedSpring) == 20, "five words per streamed spring");

// The record at nOffset bytes from pFirst.
template <typename TRecord> TRecord* RecordAtOffset(TRecord* pFirst, std::uint32_t nOffset)
{
    return reinterpret_cast<TRecord*>(reinterpret_cast<char*>(pFirst) + nOffset);
}

// The two ways the spring kernels (SolverBatches.h) reach a run of springs: spring j's constants (four
// lanes from K) and its balls.
struct TSpringRecordsView
{
    CBallSpring* const* ppSprings;

    const float* Constants(int j) const { return &ppSprings[j]->m_fK; }
    CBasicBall* Ball0(int j) const { return ppSprings[j]->m_pBall0; }
    CBasicBall* Ball1(int j) const { return ppSprings[j]->m_pBall1; }
    TSpringRecordsView From(int j) const { return {ppSprings + j}; }
};

struct TSpringStreamView
{
    const TStreamedSpring* pSprings;
    CBasicBall* pBalls;

    const float* Constants(int j) const { return &pSprings[j].m_fK; }
    CBasicBall* Ball0(int j) const { return RecordAtOffset(pBalls, pSprings[j].m_nBall0); }
    CBasicBall* Ball1(int j) const { return RecordAtOffset(pBalls, pSprings[j].m_nBall1); }
    TSpringStreamView From(int j) const { return {pSprings + j, pBalls}; }
};
