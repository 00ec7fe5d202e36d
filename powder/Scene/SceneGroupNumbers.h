#pragma once

class CGameScene;

// The two halves of CGameScene::UpdateGroupPressure, for the physics step, which numbers the groups first
// and ages the pressure between them later: each group's list position written into it, then the
// pressure matrix sized to the groups (zeroed with bReset, else halved).
void NumberSceneGroups(CGameScene& scene);
void RefreshScenePressure(CGameScene& scene, bool bReset);
