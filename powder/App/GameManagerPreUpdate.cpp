#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr float kMusicSpeedPerStep = 0.14285715f;
constexpr int kHowToClip = 0;

// A sequenced talk bubble the player wants past: the first request hurries its text, the second
// closes it. Returns whether the bubble was closed.
bool HurryOrCloseTalkBubble(CSequencedTalkBubble*)
{
    NOT_BUILT_YET("CSequencedTalkBubble::Hurry");
    return false;
}

} // namespace

void CGameManager::PreUpdate()
{
    int steps = gExtraSteps;
    if (gThirtyFpsMode && steps > 0)
        --steps;
    if (IGameAudio* audio = GetGameAudio())
        audio->SetMusicSpeed(steps > 0 ? 1.0f + static_cast<float>(steps) * kMusicSpeedPerStep : 1.0f);

    if (!m_pScene)
    {
        SetVCRMode(0);
        return;
    }
    const bool menuActive = m_pGameMenu && m_pGameMenu->IsMenuActive();
    if (m_pScene->m_bPlaying && !menuActive && !m_pScene->IsPaused())
    {
        CPlayerController* controller = m_pScene->m_nControllers > 0 ? m_pScene->m_apControllers[0] : nullptr;
        if (!controller || !controller->IsContinuePressed())
            return;
        CSequencedTalkBubble* bubble = FindActiveSequencedTalkBubble();
        const bool howTo = m_pScene->m_nClipKind == kHowToClip && !m_pScene->m_bSharedClip;
        if (howTo && bubble && HurryOrCloseTalkBubble(bubble) && m_pScene->m_pRecorder)
            m_pScene->m_pRecorder->SkipToSnapshot();
        return;
    }
    if (IsMouseButtonPressed(0) && GetActiveBillboardSprite())
    {
        if (CSequencedTalkBubble* bubble = FindActiveSequencedTalkBubble())
            HurryOrCloseTalkBubble(bubble);
    }
}
