#include "powder/Round/RoundCRCFeed.h"

#include "coreengine/Checksum/Crc32.h"
#include "powder/Round/GameRound.h"

#include <cstdint>
#include <cstring>

namespace
{
// The stored level CRC of the level files depends on feeding the whole position array once per
// ball, so this is kept although it looks redundant.
void FeedPositions(const PowderLoadInfo& powder)
{
    for (int nRepeat = 0; nRepeat < powder.m_nBallCount; ++nRepeat)
    {
        for (int i = 0; i < powder.m_nBallCount; ++i)
        {
            FeedFloatToCRC(powder.m_Positions[i].x);
            FeedFloatToCRC(powder.m_Positions[i].y);
        }
    }
}
} // namespace

void FeedFloatToCRC(float fValue)
{
    std::uint32_t dwBits = 0;
    std::memcpy(&dwBits, &fValue, sizeof(dwBits));
    const unsigned char abBytes[] = {
        static_cast<unsigned char>(dwBits), static_cast<unsigned char>(dwBits >> 8),
        static_cast<unsigned char>(dwBits >> 16), static_cast<unsigned char>(dwBits >> 24)};
    CRC32Update(abBytes, sizeof(abBytes));
}

void FeedRoundPositionsToCRC(const CGameRound& round)
{
    for (const PowderLoadInfo& powder : round.m_Powders)
        FeedPositions(powder);
}
