#pragma once

class CGameScene;
class CPowderGroup;

// A launch in the air: the best action the group may use now starts (air strike, ballistic action,
// re-launch, or the plain mid-air action), and the stunt tracker counts it.
void StartAirAction(CPowderGroup& group, CGameScene* pScene);
