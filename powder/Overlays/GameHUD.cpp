#include "powder/Overlays/GameHUD.h"

#include "powder/NotBuiltYet.h"

void CGameHUD::ResetDisplayLevel()
{
    NOT_BUILT_YET("CGameHUD::ResetDisplayLevel");
}
