/*
 * Routes stunts and score moves to one receiver: an installed stunt feed takes them all, and the
 * combo tracker sees them only when there is no feed. The tracker is created by the first event
 * that may start a combo, so readers must expect it to be null.
 */
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/StuntFeed.h"

void CGameScene::AddStuntEvent(const CStunt& stunt)
{
    if (m_pStuntFeed)
    {
        m_pStuntFeed->OnStunt(stunt);
        return;
    }
    if (!m_pStuntTracker)
        m_pStuntTracker = new CScoreCombo();
    m_pStuntTracker->AddStunt(stunt);
}

void CGameScene::AddScoreMove(CScoreMove& move)
{
    if (m_pStuntFeed)
    {
        m_pStuntFeed->OnScoreMove(move);
        return;
    }
    // Small moves alone do not start a combo; pickups and the larger moves do.
    if (!m_pStuntTracker && move.m_nMoveType < SCORE_POD_PICKUP)
        return;
    if (!m_pStuntTracker)
        m_pStuntTracker = new CScoreCombo();
    m_pStuntTracker->AddScoreMove(move);
}

float CGameScene::GetComboDisplaySize() const
{
    return m_pStuntTracker ? m_pStuntTracker->m_fDisplaySize : 1.0f;
}
