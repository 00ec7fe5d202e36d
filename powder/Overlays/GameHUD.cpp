#include "powder/Overlays/GameHUD.h"

#include "powder/NotBuiltYet.h"

void CGameHUD::ResetDisplayLevel()
{
    NOT_BUILT_YET("CGameHUD::ResetDisplayLevel");
}

void CGameHUD::Update()
{
    NOT_BUILT_YET("CGameHUD::Update");
}

void CGameHUD::Render()
{
    NOT_BUILT_YET("CGameHUD::Render");
}

void CGameHUD::ShowStuntIcon(CTextureHandle*)
{
    NOT_BUILT_YET("CGameHUD::ShowStuntIcon");
}

void CGameHUD::ShowTrophyAward(int)
{
    NOT_BUILT_YET("CGameHUD::ShowTrophyAward");
}

bool CGameHUD::GetStuntIconPosition(const CTextureHandle*, D3DXVECTOR3&) const
{
    NOT_BUILT_YET("CGameHUD::GetStuntIconPosition");
    return false;
}
