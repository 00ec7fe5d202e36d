#pragma once

#include <cstdint>

class CBasicBall;

// Positions and velocities of a list of balls summed in one fixed order: pairs of balls first, each
// pair added to the running sum, then the odd ball. Every machine and every caller gets the same bits.
struct TMotionSums
{
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
};

TMotionSums SumMotion(const CBasicBall* const* ppBalls, int nCount);

// Sums taken of a list in one physics step, kept for a later reader in the same step: usable only while
// the list is the one they were taken of (same storage, same count) and the step has not changed.
struct TTakenMotion
{
    TMotionSums sums;
    const CBasicBall* const* ppBalls = nullptr;
    int nCount = 0;
    std::uint32_t dwStep = 0;
    bool bSet = false;

    // Sums the list for step dwNow and notes it. Field by field: assembled as a whole, the sums went
    // through memory and were read back at once, before the processor could hand them on.
    void Take(const CBasicBall* const* ppList, int nListCount, std::uint32_t dwNow);

    bool Matches(const CBasicBall* const* ppList, int nListCount, std::uint32_t dwNow) const
    {
        return bSet && dwStep == dwNow && ppBalls == ppList && nCount == nListCount;
    }
};
