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
