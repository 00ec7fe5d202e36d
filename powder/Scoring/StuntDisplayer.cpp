/*
 * Ages a displayer by the scene's step time, or not at all without a scene.
 */
#include "powder/Scoring/StuntDisplayer.h"

#include "powder/Scene/GameScene.h"

void CBaseStuntDisplayer::Update()
{
    if (gGlobalPointerToScene)
        m_fAge += gGlobalPointerToScene->GetStepTime();
}

bool CBaseStuntDisplayer::IsFinished() const
{
    return m_fAge >= m_fLife;
}
