/*
 * Folds four floats per ball into one running hash, a byte at a time, so the result depends on
 * ball order as well as values.
 */
#include "powder/scenes/BallStateHash.h"

#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"

#include <cstring>

std::uint64_t HashBallStates(const CPowderPhysics& physics)
{
    constexpr std::uint64_t kOffset = 1469598103934665603ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = kOffset;
    const auto feed = [&hash](float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            // Shifting takes the low byte first, whatever the machine's byte order.
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= kPrime;
        }
    };
    for (const CBasicBall* pBall : physics.m_Balls)
    {
        feed(pBall->m_vPos.x);
        feed(pBall->m_vPos.y);
        feed(pBall->m_vVel.x);
        feed(pBall->m_vVel.y);
    }
    return hash;
}
