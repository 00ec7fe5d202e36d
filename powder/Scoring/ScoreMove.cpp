#include "powder/Scoring/ScoreMove.h"

#include "powder/NotBuiltYet.h"

#include <climits>

CScoreMove::CScoreMove() : m_nMoveType(SCORE_NONE), m_nCount(INT_MAX) {}

CScoreMove::CScoreMove(int nType, CPowderBall* pPowder, int) : m_nMoveType(nType), m_nCount(INT_MAX)
{
    m_pPowder = pPowder;
    NOT_BUILT_YET("CScoreMove::CScoreMove");
}
