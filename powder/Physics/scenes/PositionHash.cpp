/*
 * Reduces the positions of a world's balls to one number, so that two runs can be compared
 * exactly.
 */
#include "powder/Physics/scenes/PositionHash.h"

#include "powder/Physics/PowderPhysics.h"

#include <bit>

namespace
{

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t MixWord(std::uint64_t hash, std::uint32_t word)
{
    // Shifting takes the low byte first whatever the machine's byte order: 0x3F800000 is mixed as
    // 00, 00, 80, 3F.
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (word >> (8 * i)) & 0xFFu;
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace

std::uint64_t HashBallPositions(const CPowderPhysics& physics)
{
    std::uint64_t hash = kFnvOffsetBasis;
    for (const TListNode<CBasicBall*>* pNode = physics.m_BallList.GetHead(); pNode; pNode = pNode->pNext)
    {
        // Bits are compared, not values, so 0.0 and -0.0 hash differently.
        hash = MixWord(hash, std::bit_cast<std::uint32_t>(pNode->value->m_vPos.x));
        hash = MixWord(hash, std::bit_cast<std::uint32_t>(pNode->value->m_vPos.y));
    }
    return hash;
}
