#include "powder/Round/RoundTarget.h"

#include "powder/NotBuiltYet.h"

const char* const gRoundTargetNames[kRoundTargetTypeCount] = {
    "_NO_TARGET_", "NumberOfRetries", "StuntCount", "ComboCount", "UTurn",        "AirStrike", "Slide",
    "LongShot",    "Split",           "RainyDay",   "Birdy",      "HelpfulNudge", "BlindShot", "Hammer"};

int CRoundTarget::GetIconIndex() const
{
    NOT_BUILT_YET("CRoundTarget::GetIconIndex");
    return 16;
}

void CRoundTarget::GetIconTextures(CTextureHandle**, CVideoWrapper**) const
{
    NOT_BUILT_YET("CRoundTarget::GetIconTextures");
}

int CRoundTarget::OnStunt(int, const D3DXVECTOR2&)
{
    NOT_BUILT_YET("CRoundTarget::OnStunt");
    return 0;
}

void CRoundTarget::OnComboEnd()
{
    NOT_BUILT_YET("CRoundTarget::OnComboEnd");
}

void CRoundTarget::OnRestart()
{
    NOT_BUILT_YET("CRoundTarget::OnRestart");
}

int CRoundTarget::CheckCompletion()
{
    NOT_BUILT_YET("CRoundTarget::CheckCompletion");
    return 0;
}

int CRoundTarget::IsMet() const
{
    NOT_BUILT_YET("CRoundTarget::IsMet");
    return 0;
}

void CRoundTarget::ShowSprite()
{
    NOT_BUILT_YET("CRoundTarget::ShowSprite");
}

void CRoundTarget::HideSprite()
{
    if (!m_pSprite)
        return;
    NOT_BUILT_YET("CRoundTarget::HideSprite");
}

void CRoundTarget::SyncSpriteVideo()
{
    NOT_BUILT_YET("CRoundTarget::SyncSpriteVideo");
}

void CRoundTarget::UpdateCountText()
{
    NOT_BUILT_YET("CRoundTarget::UpdateCountText");
}

void CRoundTarget::ShowResultEffect(int)
{
    NOT_BUILT_YET("CRoundTarget::ShowResultEffect");
}

void CRoundTarget::SetType(int)
{
    NOT_BUILT_YET("CRoundTarget::SetType");
}
