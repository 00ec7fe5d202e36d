/*
 * Awards trophies for stunts of one type, read from the scene's own counts, so nothing is tallied
 * here. The plain trophy compares the count with a fixed target on each update, while the
 * all-stunts trophy works out its goal afresh at a round end.
 */
#include "powder/Trophies/StuntTrophy.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

CStuntTrophy::CStuntTrophy(int nType, int nTarget, int nStuntType)
    : m_nTarget(nTarget), m_nStuntType(nStuntType)
{
    m_nType = nType;
}

void CStuntTrophy::FrameUpdate()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || m_bAchieved)
        return;
    const std::uint32_t n = pScene->CountStunts(m_nStuntType);
    // Widening to long long keeps the comparison signed; otherwise a negative target would convert
    // to a huge unsigned number.
    if (static_cast<long long>(n) < m_nTarget)
        return;
    DebugLogAt("CStuntTrophy::FrameUpdate", "Trophies\\StuntTrophies", __LINE__, "Stunt trophy gain %d / %d",
               static_cast<int>(n), m_nTarget);
    Award();
}

// With 10 level Drobbles, 3 active and 2 left over the result is 5; with 10, 12 and 0 it is 0
// instead of -2.
long long PossibleStunts(std::uint32_t nLevelDrobbles, std::uint32_t nActiveDrobbles, int nLeftovers)
{
    // Splits can leave more Drobbles in play than the level had: the count is signed and stops at 0.
    const long long nPossible = static_cast<long long>(nLevelDrobbles) -
                                static_cast<long long>(nActiveDrobbles) - static_cast<long long>(nLeftovers);
    return std::max(nPossible, 0LL);
}

// The target of 0 is never compared, because this class overrides FrameUpdate to do nothing.
CAllStuntTrophy::CAllStuntTrophy(int nType, int nStuntType) : CStuntTrophy(nType, 0, nStuntType) {}

void CAllStuntTrophy::OnRoundEnd()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    const long long nPossible =
        PossibleStunts(pScene->CountRoundDrobbles(), pScene->CountActiveDrobbles(), pScene->m_nLeftoverCount);
    if (static_cast<long long>(pScene->CountStunts(m_nStuntType)) >= nPossible)
        Award();
}
