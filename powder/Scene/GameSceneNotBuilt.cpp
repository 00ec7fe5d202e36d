// Operations of the level world that later parts of the game build. Each reports itself when reached.
#include "powder/NotBuiltYet.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

void CGameScene::StepBillboards()
{
    NOT_BUILT_YET("CGameScene::StepBillboards");
}

void CGameScene::UpdateOverlays()
{
    NOT_BUILT_YET("CGameScene::UpdateOverlays");
}

void CGameScene::ShowFlipPrompt()
{
    NOT_BUILT_YET("CGameScene::ShowFlipPrompt");
}
