#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr float kMusicSpeedPerStep = 0.14285715f;
constexpr int kHowToClip = 0;

// A sequenced talk bubble the player wants past: a request while it types shows its whole text; a
// later one closes it where that is the player's to do (a clip played back). Returns whether the
// bubble was closed.
bool HurryOrCloseTalkBubble(CSequencedTalkBubble* pBubble, bool bMayClose)
{
    if (pBubble->Hurry())
        return false;
    if (!bMayClose)
        return false;
    pBubble->Close();
    return true;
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
        if (howTo && bubble && HurryOrCloseTalkBubble(bubble, true) && m_pScene->m_pRecorder)
            m_pScene->m_pRecorder->SkipToSnapshot();
        return;
    }
    if (IsMouseButtonPressed(0) && GetActiveBillboardSprite())
    {
        if (CSequencedTalkBubble* bubble = FindActiveSequencedTalkBubble())
            HurryOrCloseTalkBubble(bubble, false);
    }
}
