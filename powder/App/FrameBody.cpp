/*
 * Runs one pass of the main loop: main-thread work first, then either an idle path or updates, a
 * render and the present. An inactive window or inactive devices end the pass early. Fast-forward
 * and the 30 frames per second mode both work by running more fixed updates before a single
 * render. The present may change that mode, which then counts for the next frame's steps.
 */
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/FramePacing.h"
#include "powder/App/FrameTimeLog.h"
#include "powder/App/GameInputScript.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/Scene/GameScene.h"

#include <chrono>

namespace
{

constexpr DWORD kIdleSleepMilliseconds = 10;
constexpr int kFastForwardSteps = 3;
constexpr int kMostTriggerSteps = 5;
constexpr int kTriggerOffset = 35;
constexpr int kTriggerStep = 55;

bool IsWatchingFullClip(CGameManager& manager)
{
    CGameScene* scene = manager.m_pScene;
    if (!scene || !scene->m_bPlaying || !scene->m_bSharedClip)
        return false;
    if (manager.m_pGameMenu && manager.m_pGameMenu->IsMenuActive())
        return false;
    return !scene->IsPaused();
}

// The fast-forward control of the input mode: the right shoulder of the pad, else 'F'.
bool IsFastForwardHeld(const CGameManager& manager)
{
    if (manager.m_bPadInputMode)
        return (manager.m_MergedPad.Gamepad.wButtons & XINPUT_GAMEPAD_RIGHT_SHOULDER) != 0;
    return manager.IsKeyDown('F') != 0;
}

int StepsOfFullClip(const CGameManager& manager)
{
    // The offset makes a light touch count as nothing: a trigger of 19 gives 54 / 55 = 0 steps, 20
    // gives 1 and 255 gives 290 / 55 = 5.
    int steps = (manager.m_MergedPad.Gamepad.bRightTrigger + kTriggerOffset) / kTriggerStep;
    if (steps > kMostTriggerSteps)
        steps = kMostTriggerSteps;
    // The clip's own fast-forward also answers the left mouse button.
    const bool held = IsFastForwardHeld(manager) || (!manager.m_bPadInputMode && manager.m_abMouseButtons[0]);
    // Holding the control lifts the count to three but never lowers a trigger's four or five.
    if (held && steps <= kFastForwardSteps)
        steps = kFastForwardSteps;
    return steps;
}

} // namespace

int ComputeExtraSteps()
{
    CGameManager* manager = gGlobalGameManager;
    if (!manager)
        return gThirtyFpsMode ? 1 : 0;
    int steps = IsWatchingFullClip(*manager) ? StepsOfFullClip(*manager) : 0;
    if (IsFastForwardHeld(*manager) && steps <= kFastForwardSteps)
        steps = kFastForwardSteps;
    // Added last, so each 30 Hz frame covers one more fixed step than a 60 Hz frame: three
    // fast-forward steps become four.
    if (gThirtyFpsMode)
        ++steps;
    return steps;
}

void RunFrame()
{
    CGameManager* manager = gGlobalGameManager;
    IPacingClock& clock = GetPacingClock();
    if (!manager)
    {
        ResetFramePacing();
        clock.SleepMilliseconds(kIdleSleepMilliseconds);
        return;
    }
    // Served ahead of the early returns, so work queued for this thread is still done while the
    // window is inactive.
    manager->ServeMainThreadWork();
    if (!manager->m_bWindowActive)
    {
        manager->OnDeactivated();
        manager->UpdateAudio();
        // Forgets the last counter, so the time spent inactive is not measured as one very slow
        // frame.
        ResetFramePacing();
        clock.SleepMilliseconds(kIdleSleepMilliseconds);
        return;
    }
    manager->CenterMouseCursor();
    if (!manager->m_bDevicesActive)
    {
        if (manager->GetLoadingStage() == LOADING_DONE)
            manager->ResumeDevices();
        else
            clock.SleepMilliseconds(kIdleSleepMilliseconds);
        return;
    }

    // Taken after the early returns, so idle passes are not noted as frame times.
    const auto frameStart = std::chrono::steady_clock::now();
    gExtraSteps = ComputeExtraSteps();
    // The bound is inclusive: zero extra steps still means one update.
    for (int i = 0; i <= gExtraSteps; ++i)
    {
        manager->m_bLastStepOfFrame = i == gExtraSteps ? 1 : 0;
        manager->Update();
        // Input frames end between updates, but the last one stays open until after the render and
        // the present.
        if (i != gExtraSteps)
            manager->EndInputFrame();
    }

    CWGraphicsDevice* device = manager->m_pDevice;
    if (device && device->BeginScene())
    {
        manager->Render();
        device->EndScene();
    }
    SaveGameInputScriptShots();
    PresentFunc(nullptr);
    manager->EndInputFrame();
    NoteFrameTime(std::chrono::steady_clock::now() - frameStart);
}
