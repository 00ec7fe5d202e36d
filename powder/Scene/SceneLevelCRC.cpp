// The level CRC ties recorded clips to the content version of the level they were recorded on.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/App/GameLevelData.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundCRCFeed.h"
#include "powder/Scene/GameScene.h"

#include <cstdint>

namespace
{
// Ends the byte stream; the level files and recorded clips carry the CRC over exactly these bytes.
constexpr std::uint32_t kLevelCRCTrailer = 0xCEEDF121u;

void FeedWordToCRC(std::uint32_t dwValue)
{
    const unsigned char abBytes[] = {
        static_cast<unsigned char>(dwValue), static_cast<unsigned char>(dwValue >> 8),
        static_cast<unsigned char>(dwValue >> 16), static_cast<unsigned char>(dwValue >> 24)};
    CRC32Update(abBytes, sizeof(abBytes));
}
} // namespace

void CGameScene::CalculateLevelCRC()
{
    CRC32Begin();
    for (const CGameRound* pRound : m_Rounds)
    {
        if (pRound)
            FeedRoundPositionsToCRC(*pRound);
    }
    const CGameLevelData level = m_pLevelData ? *m_pLevelData : CGameLevelData();
    FeedFloatToCRC(level.m_fScale);
    FeedFloatToCRC(level.m_fSpeed);
    FeedWordToCRC(kLevelCRCTrailer);
    const std::uint32_t dwLevelCRC = CRC32End() ^ LevelChecksumProcessorFlip();
    if (!m_pLevelData)
        return;
    const std::uint32_t dwPrevious = m_pLevelData->m_dwLevelCRC32;
    m_pLevelData->m_dwLevelCRC32 = dwLevelCRC;
    if (dwPrevious != dwLevelCRC)
        DebugLogAt("CGameScene::CalculateLevelCRC", __FILE__, __LINE__,
                   "CRC Calculated is different than file\r\n 0x%08X --> 0x%08X", dwPrevious, dwLevelCRC);
}
