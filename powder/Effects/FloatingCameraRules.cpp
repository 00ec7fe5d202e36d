/*
 * Answers small questions for the camera code by reading the global game manager and scene afresh
 * on each call. Nothing is cached apart from the fallback blur variable, so a change in the game
 * shows at the next call.
 */
#include "powder/Effects/FloatingCameraRules.h"

#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr float kWideScreenAspect = 1.599999f;
constexpr float kWideScreenDistance = 1000.0f;
constexpr float kNarrowScreenDistance = 1350.0f;
} // namespace

float CameraDistanceForAspect(float fAspect)
{
    const float fExtraZoom = gGlobalPointerToScene ? gGlobalPointerToScene->m_fExtraZoom : 0.0f;
    return (fAspect >= kWideScreenAspect ? kWideScreenDistance : kNarrowScreenDistance) + fExtraZoom;
}

float CameraFrameStep()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameFrameStep;
}

float& CameraBlurAmount()
{
    static float fWithoutManager = 0.0f;
    // Callers keep this reference and write through it, so the fallback has to be static to
    // outlive the call.
    return gGlobalGameManager ? gGlobalGameManager->m_fBlurAmount : fWithoutManager;
}

bool IsBuiltInClipRunning(const CGameScene& scene)
{
    return (scene.m_bRecording || scene.m_bPlaying) && !scene.m_bSharedClip;
}

bool IsInLastRound(const CGameScene& scene)
{
    return scene.m_nCurrentRound == scene.m_Rounds.GetSize() - 1;
}
