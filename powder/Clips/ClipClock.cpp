/*
 * Gives the clip code its two counters: the step within the clip and the random draws.
 */
#include "powder/Clips/ClipClock.h"

#include "coreengine/math/Random.h"
#include "powder/Scene/GameScene.h"

std::uint32_t CurrentClipStep()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene ? pScene->m_dwStepCounter - pScene->m_dwClipBase : 0;
}

std::uint32_t CurrentDrawCount()
{
    return DCR_GetCountedGenerator().GetDrawCount();
}
