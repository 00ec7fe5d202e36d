#include "powder/Scoring/ScoreCombo.h"

#include "powder/NotBuiltYet.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/StuntDisplayer.h"

float gComboWindow = 5.0f;

CScoreCombo::CScoreCombo()
{
    if (gGlobalPointerToScene)
    {
        m_fCreatedAt = gGlobalPointerToScene->m_fSceneTime;
        m_bComboRush = gGlobalPointerToScene->m_nGameMode == GAME_MODE_COMBO_RUSH ? 1 : 0;
    }
}

CScoreCombo::~CScoreCombo()
{
    m_Displayers.DeleteAll();
}

int CScoreCombo::GetComboCount() const
{
    return m_bComboActive && m_nComboCount >= 1 ? m_nComboCount : 1;
}

int CScoreCombo::GetMultiplier() const
{
    return m_bComboRush && m_nComboCount >= 1 ? m_nComboCount : 1;
}

void CScoreCombo::AddStunt(const CStunt&)
{
    NOT_BUILT_YET("CScoreCombo::AddStunt");
}

void CScoreCombo::AddScoreMove(CScoreMove&)
{
    NOT_BUILT_YET("CScoreCombo::AddScoreMove");
}

void CScoreCombo::RegisterPop(CPowderBall*)
{
    NOT_BUILT_YET("CScoreCombo::RegisterPop");
}

int CScoreCombo::BumpCombo(float)
{
    NOT_BUILT_YET("CScoreCombo::BumpCombo");
    return 1;
}

void CScoreCombo::Update()
{
    NOT_BUILT_YET("CScoreCombo::Update");
}

void CScoreCombo::EndCombo()
{
    NOT_BUILT_YET("CScoreCombo::EndCombo");
}

void CScoreCombo::Retire()
{
    NOT_BUILT_YET("CScoreCombo::Retire");
}

void CScoreCombo::EndSlides()
{
    NOT_BUILT_YET("CScoreCombo::EndSlides");
}

CStunt* CScoreCombo::FindStuntWithBalls(int, const DynArray<CPowderBall*>&)
{
    NOT_BUILT_YET("CScoreCombo::FindStuntWithBalls");
    return nullptr;
}

void CScoreCombo::EmitComboConfetti(float, float, unsigned int, float, int, CTempSprite*)
{
    NOT_BUILT_YET("CScoreCombo::EmitComboConfetti");
}

void CScoreCombo::RenderAll()
{
    NOT_BUILT_YET("CScoreCombo::RenderAll");
}

void CScoreCombo::RenderGlowAll()
{
    NOT_BUILT_YET("CScoreCombo::RenderGlowAll");
}
