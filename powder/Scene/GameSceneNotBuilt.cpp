// Operations of the level world that later parts of the game build. Each reports itself when reached.
#include "powder/NotBuiltYet.h"
#include "powder/Scene/GameScene.h"

int CGameScene::OnElementBegin(const char16_t*, int, const TXMLAttribute*, int)
{
    NOT_BUILT_YET("CGameScene::OnElementBegin");
    return 0;
}

int CGameScene::LoadLevel()
{
    NOT_BUILT_YET("CGameScene::LoadLevel");
    return 0;
}

void CGameScene::LoadLines()
{
    NOT_BUILT_YET("CGameScene::LoadLines");
}

void CGameScene::LoadLineObjects()
{
    NOT_BUILT_YET("CGameScene::LoadLineObjects");
}

void CGameScene::LoadGameSetup()
{
    NOT_BUILT_YET("CGameScene::LoadGameSetup");
}

void CGameScene::LoadLevelTargets()
{
    NOT_BUILT_YET("CGameScene::LoadLevelTargets");
}

void CGameScene::RestartLevel()
{
    NOT_BUILT_YET("CGameScene::RestartLevel");
}

void CGameScene::HandleRestartRequest()
{
    NOT_BUILT_YET("CGameScene::HandleRestartRequest");
}

void CGameScene::CalculateLevelCRC()
{
    NOT_BUILT_YET("CGameScene::CalculateLevelCRC");
}

void CGameScene::CountRoundCreatures()
{
    NOT_BUILT_YET("CGameScene::CountRoundCreatures");
}

void CGameScene::JoinTouchingLines()
{
    NOT_BUILT_YET("CGameScene::JoinTouchingLines");
}

void CGameScene::Update()
{
    NOT_BUILT_YET("CGameScene::Update");
}

void CGameScene::StepPhysics(CPowderGroup*)
{
    NOT_BUILT_YET("CGameScene::StepPhysics");
}

void CGameScene::AdvanceClock()
{
    NOT_BUILT_YET("CGameScene::AdvanceClock");
}

void CGameScene::UpdateFlip()
{
    NOT_BUILT_YET("CGameScene::UpdateFlip");
}

void CGameScene::Flip()
{
    NOT_BUILT_YET("CGameScene::Flip");
}

float CGameScene::GetFlipEffectStrength() const
{
    NOT_BUILT_YET("CGameScene::GetFlipEffectStrength");
    return 0.0f;
}

float CGameScene::GetPlayTime() const
{
    NOT_BUILT_YET("CGameScene::GetPlayTime");
    return 0.0f;
}

int CGameScene::IsPaused()
{
    NOT_BUILT_YET("CGameScene::IsPaused");
    return 0;
}

void CGameScene::SetPauseHolder(void*, int)
{
    NOT_BUILT_YET("CGameScene::SetPauseHolder");
}

void CGameScene::SetSlowMotion(float, unsigned, unsigned, unsigned)
{
    NOT_BUILT_YET("CGameScene::SetSlowMotion");
}

void CGameScene::SetSlowMotionIfIdle(float, unsigned, unsigned, unsigned)
{
    NOT_BUILT_YET("CGameScene::SetSlowMotionIfIdle");
}

void CGameScene::EndSlowMotionHold()
{
    NOT_BUILT_YET("CGameScene::EndSlowMotionHold");
}

void CGameScene::Render()
{
    NOT_BUILT_YET("CGameScene::Render");
}

void CGameScene::UpdateCamera()
{
    NOT_BUILT_YET("CGameScene::UpdateCamera");
}

void CGameScene::UpdateTargetSprites()
{
    NOT_BUILT_YET("CGameScene::UpdateTargetSprites");
}

CPowderGroup* CGameScene::CreateGroup(CPowderBall*)
{
    NOT_BUILT_YET("CGameScene::CreateGroup");
    return nullptr;
}

void CGameScene::ClearRoundGroups(bool, bool)
{
    NOT_BUILT_YET("CGameScene::ClearRoundGroups");
}

int CGameScene::AwardLeftoverGroups(bool)
{
    NOT_BUILT_YET("CGameScene::AwardLeftoverGroups");
    return 0;
}

void CGameScene::FlagLeftovers()
{
    NOT_BUILT_YET("CGameScene::FlagLeftovers");
}

void CGameScene::AddScore(int, bool, const D3DXVECTOR2*, float, std::uint32_t)
{
    NOT_BUILT_YET("CGameScene::AddScore");
}

void CGameScene::AddStuntEvent(const CStunt&)
{
    NOT_BUILT_YET("CGameScene::AddStuntEvent");
}

void CGameScene::AddScoreMove(CScoreMove&)
{
    NOT_BUILT_YET("CGameScene::AddScoreMove");
}

void CGameScene::ShowMode40TargetMarker()
{
    NOT_BUILT_YET("CGameScene::ShowMode40TargetMarker");
}

int CGameScene::CollideBalls(std::uint32_t, std::uint32_t, DynArray<CBasicBall*>*)
{
    NOT_BUILT_YET("CGameScene::CollideBalls");
    return 0;
}

void CGameScene::DetectNudges()
{
    NOT_BUILT_YET("CGameScene::DetectNudges");
}

void CGameScene::DetonateTouchedBombs()
{
    NOT_BUILT_YET("CGameScene::DetonateTouchedBombs");
}

void CGameScene::MergeTouchingGroups()
{
    NOT_BUILT_YET("CGameScene::MergeTouchingGroups");
}

void CGameScene::MergeTouchingGroupsInEditor()
{
    NOT_BUILT_YET("CGameScene::MergeTouchingGroupsInEditor");
}

void CGameScene::EndRound()
{
    NOT_BUILT_YET("CGameScene::EndRound");
}

int CGameScene::AreRoundTargetsMet()
{
    NOT_BUILT_YET("CGameScene::AreRoundTargetsMet");
    return 0;
}

int CGameScene::UpdateRoundTargets()
{
    NOT_BUILT_YET("CGameScene::UpdateRoundTargets");
    return 0;
}

int CGameScene::IsPositionFree(const D3DXVECTOR2&, float) const
{
    NOT_BUILT_YET("CGameScene::IsPositionFree");
    return 0;
}

std::uint32_t CGameScene::CountStunts(int) const
{
    NOT_BUILT_YET("CGameScene::CountStunts");
    return 0;
}

std::uint32_t CGameScene::CountRoundDrobbles() const
{
    NOT_BUILT_YET("CGameScene::CountRoundDrobbles");
    return 0;
}

std::uint32_t CGameScene::CountActiveDrobbles() const
{
    NOT_BUILT_YET("CGameScene::CountActiveDrobbles");
    return 0;
}

void CGameScene::StartClipRecording()
{
    NOT_BUILT_YET("CGameScene::StartClipRecording");
}

void CGameScene::StartClipPlayback()
{
    NOT_BUILT_YET("CGameScene::StartClipPlayback");
}

void CGameScene::StartSharedClipRecording()
{
    NOT_BUILT_YET("CGameScene::StartSharedClipRecording");
}

void CGameScene::StartSharedClipPlayback()
{
    NOT_BUILT_YET("CGameScene::StartSharedClipPlayback");
}

void CGameScene::StartRoundRecording()
{
    NOT_BUILT_YET("CGameScene::StartRoundRecording");
}

void CGameScene::EndClip()
{
    NOT_BUILT_YET("CGameScene::EndClip");
}
