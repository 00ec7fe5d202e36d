#pragma once

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"

#include <cstdint>

// What the spring and area passes read of a record, copied out of it in the order the passes solve
// the records: a pass then reads one sequential stream of small entries instead of a list of pointers
// to records spread over a pool. K, D and the rest length (or area) come first, as in the records, so
// the four lanes at m_fK hold (K, D, rest, a word no force reads) in both. Balls and records are byte
// offsets from the first record of their pool.
struct TStreamedSpring
{
    float m_fK;
    float m_fD;
    float m_fRestLength;
    std::uint32_t m_nBall0;
    std::uint32_t m_nBall1;
};

struct TStreamedElement
{
    float m_fK;
    float m_fD;
    float m_fRestArea;
    std::uint32_t m_nBall0;
    std::uint32_t m_nBall1;
    std::uint32_t m_nBall2;
    // The record the pass writes the area back to.
    std::uint32_t m_nRecord;
};

static_assert(sizeof(TStreamedSpring) == 20 && sizeof(TStreamedElement) == 28, "small stream entries");

// The record at nOffset bytes from pFirst.
template <typename TRecord> TRecord* RecordAtOffset(TRecord* pFirst, std::uint32_t nOffset)
{
    return reinterpret_cast<TRecord*>(reinterpret_cast<char*>(pFirst) + nOffset);
}

// The two ways the kernels (SolverBatches.h) reach a run of records: record j's constants (four lanes
// from K) and its balls, and for elements the record that keeps the area.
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

struct TElementRecordsView
{
    CBallAreaElement* const* ppElements;

    const float* Constants(int j) const { return &ppElements[j]->m_fK; }
    CBasicBall* Ball0(int j) const { return ppElements[j]->m_pBall0; }
    CBasicBall* Ball1(int j) const { return ppElements[j]->m_pBall1; }
    CBasicBall* Ball2(int j) const { return ppElements[j]->m_pBall2; }
    CBallAreaElement& Record(int j) const { return *ppElements[j]; }
    TElementRecordsView From(int j) const { return {ppElements + j}; }
};

struct TElementStreamView
{
    const TStreamedElement* pElements;
    CBasicBall* pBalls;
    CBallAreaElement* pRecords;

    const float* Constants(int j) const { return &pElements[j].m_fK; }
    CBasicBall* Ball0(int j) const { return RecordAtOffset(pBalls, pElements[j].m_nBall0); }
    CBasicBall* Ball1(int j) const { return RecordAtOffset(pBalls, pElements[j].m_nBall1); }
    CBasicBall* Ball2(int j) const { return RecordAtOffset(pBalls, pElements[j].m_nBall2); }
    CBallAreaElement& Record(int j) const { return *RecordAtOffset(pRecords, pElements[j].m_nRecord); }
    TElementStreamView From(int j) const { return {pElements + j, pBalls, pRecords}; }
};
