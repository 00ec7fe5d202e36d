// The round CRC, which ties recorded clips to the round they were recorded in, and the editor's
// statistics of a round.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/App/GameLevelData.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundCRCFeed.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kBombJelly = 6;
constexpr int kDrobbleJelly = 1;
constexpr int kCoinJelly = 7;
} // namespace

// The engine keeps one running CRC, so no other checksum may be started between Begin and End. The
// feeding order is part of the result: positions, then scale, then speed.
std::uint32_t CGameRound::CalculateCRC()
{
    CRC32Begin();
    // Its buffer is flushed by the time it returns, which keeps the positions ahead of the two
    // floats.
    FeedRoundPositionsToCRC(*this);
    const CGameScene* pScene = gGlobalPointerToScene;
    static const CGameLevelData kNoLevel;
    // Without a loaded level the scale and speed of a default one are fed, so the same round can
    // give another CRC then.
    const CGameLevelData& level = pScene && pScene->m_pLevelData ? *pScene->m_pLevelData : kNoLevel;
    FeedFloatToCRC(level.m_fScale);
    FeedFloatToCRC(level.m_fSpeed);
    m_dwCurrentCRC = CRC32End();
    DebugLog("round %d CRC 0x%08X", m_nRoundNumber, m_dwCurrentCRC);
    return m_dwCurrentCRC;
}

void CGameRound::CountStats()
{
    m_nStatBombs = 0;
    m_nStatBombGroups = 0;
    m_nStatDrobbleGroups = 0;
    m_nStatCoinGroups = 0;
    m_fStatLiquid = 0.0f;
    for (const GroupLoadInfo& group : m_Groups)
    {
        m_nStatBombGroups += group.m_nJellyType == kBombJelly ? 1 : 0;
        m_nStatDrobbleGroups += group.m_nJellyType == kDrobbleJelly ? 1 : 0;
        m_nStatCoinGroups += group.m_nJellyType == kCoinJelly ? 1 : 0;
    }
    for (const PowderLoadInfo& powder : m_Powders)
    {
        if (powder.m_nJellyType == kBombJelly)
            ++m_nStatBombs;
        if (powder.m_nJellyType != kDrobbleJelly)
            continue;
        // Sums squared radii, an area without the factor pi: radii 1 and 2 add 1 + 4 = 5.
        for (int i = 0; i < powder.m_nBallCount; ++i)
            m_fStatLiquid += powder.m_Radii[i] * powder.m_Radii[i];
    }
}
