/*
 * Reduces the scene's recording, playback and clip kind to the yes/no questions that decide which
 * groups may be chosen, and looks up control icons with a range check.
 */
#include "powder/Player/PlayerControllerRules.h"

#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

namespace
{
// The scene's clip kind of cinematic clips.
constexpr int kCinematicClip = 1;
} // namespace

bool IsRoundClipRunning(const CGameScene& scene)
{
    return (scene.m_bRecording || scene.m_bPlaying) && !scene.m_bSharedClip;
}

// Unlike IsCinematicScene, this is false while a cinematic clip is merely being recorded.
bool IsCinematicPlayback(const CGameScene& scene)
{
    return scene.IsClipPlayback() && scene.m_nClipKind == kCinematicClip;
}

bool IsCinematicScene(const CGameScene& scene)
{
    return IsRoundClipRunning(scene) && scene.m_nClipKind == kCinematicClip;
}

CTextureHandle* GetControllerControlIcon(int nIcon)
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || nIcon < 0 || nIcon >= pManager->m_aControlIcons.GetSize())
        return nullptr;
    return pManager->m_aControlIcons[nIcon];
}
