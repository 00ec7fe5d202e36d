/*
 * Marks the current target of game mode 40 with its clip, chosen by the number of pickups
 * collected so far.
 */
#include "powder/App/GameManager.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/StuntMarkers.h"

namespace
{
constexpr int kMarkerKind = 2;
constexpr float kTargetMarkerSize = 0.3f;
constexpr int kTargetMarkerSound = 55;
} // namespace

void CGameScene::ShowMode40TargetMarker()
{
    // Only the pickup hunt of game mode 40 has a current target to mark.
    if (m_nGameMode != GAME_MODE_DIZ_EDUVOR_ORUZIVOZ || !gGlobalGameManager)
        return;
    CVideoWrapper* pClip = gGlobalGameManager->GetTargetClip(m_nCollectedPickups2);
    if (!pClip)
        return;
    // The old marker goes first, so that two targets are not marked at once. When no clip is
    // found, the return above leaves the old marker standing.
    if (m_pSprites)
        m_pSprites->KillKind(kMarkerKind);
    const CPlayerController* pController = m_nControllers > 0 ? m_apControllers[0] : nullptr;
    // Without a controller the origin stands in for the anchor.
    const D3DXVECTOR2 vKept = pController ? pController->m_vAnchor : D3DXVECTOR2(0.0f, 0.0f);
    ShowClipMarker(*this, pClip, vKept, kTargetMarkerSize, kTargetMarkerSound);
}
