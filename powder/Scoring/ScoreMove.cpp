#include "powder/Scoring/ScoreMove.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"

#include <climits>

namespace
{
constexpr int kSmallMovePoints = 250;
constexpr int kTinyMovePoints = 50;
constexpr int kPickupPoints = 1000;

// Points of a score move by its type; false for a type that is not a score move.
bool PointsOfMove(int nType, int& nPoints)
{
    switch (nType)
    {
    case SCORE_MOVE_250_A:
    case SCORE_MOVE_250_B:
    case SCORE_MOVE_250_C:
        nPoints = kSmallMovePoints;
        return true;
    case SCORE_MOVE_50:
        nPoints = kTinyMovePoints;
        return true;
    case SCORE_POD_PICKUP:
    case SCORE_POD_PICKUP + 1:
    case SCORE_POD_PICKUP + 2:
        nPoints = kPickupPoints;
        return true;
    case SCORE_MOVE_ZERO:
        nPoints = 0;
        return true;
    default:
        return false;
    }
}
} // namespace

CScoreMove::CScoreMove() : m_nMoveType(SCORE_NONE), m_nCount(INT_MAX) {}

CScoreMove::CScoreMove(int nType, CPowderBall* pPowder, int) : m_nMoveType(nType), m_nCount(INT_MAX)
{
    m_pPowder = pPowder;
    const float fNow = gGlobalPointerToScene ? gGlobalPointerToScene->m_fSceneTime : 0.0f;
    m_fTime = fNow;
    m_fFirstTime = fNow;
    const CPowderGroup* pGroup = pPowder ? pPowder->m_pGroup : nullptr;
    m_vPosition = pGroup ? pGroup->m_vCentre : D3DXVECTOR2(0.0f, 0.0f);
    // An unknown type is a fault of the caller, not the player's: it is logged, not shown in a box in the
    // middle of play, and the move is worth nothing.
    if (!PointsOfMove(nType, m_nPoints))
    {
        m_nPoints = 0;
        DebugLog("Unrecognized Scoring Move %d\n", nType);
    }
}
