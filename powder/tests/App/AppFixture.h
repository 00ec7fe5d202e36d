#pragma once

#include "platform/xinput/XInputScript.h"
#include "powder/App/FramePacing.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameTimer.h"
#include "powder/App/ProgramGlobals.h"
#include "testkit/game/FakePacingClock.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/ScriptedVideo.h"

#include <gtest/gtest.h>

#include <memory>

// A bare game manager installed as the global one, with a recording menu manager, profile, sound and
// online services, scripted pads and a pacing clock that moves only when told.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XInputUseScript(true);
        ResetProgramSwitches();
        ResetFramePacing();
        gThirtyFpsMode = 0;
        gExtraSteps = 0;
        gQuitRequested = 0;
        gExitRequested = 0;
        gGameSettings = CGameSettings{};
        for (int i = 0; i < gGameTimers.GetSize(); ++i)
            gGameTimers[i].Reset();
        manager = std::make_unique<CGameManager>();
        gGlobalGameManager = manager.get();
        menu = new CRecordingGameMenu(&log);
        manager->m_pGameMenu = menu;
        manager->m_pUserInformation = &profile;
    }

    void TearDown() override
    {
        manager.reset();
        gGlobalGameManager = nullptr;
        XInputUseScript(false);
        ResetProgramSwitches();
        gThirtyFpsMode = 0;
        gExtraSteps = 0;
    }

    void FinishLoading()
    {
        manager->SetLoadingStage(LOADING_DONE);
        manager->SetAssetsReady();
    }

    // Hands a video to the manager, which owns it from then on.
    CScriptedVideo* GiveVideo(CVideoWrapper*& slot, const char* name, float fDuration)
    {
        auto* video = new CScriptedVideo(name, fDuration);
        slot = video;
        return video;
    }

    CCallLog log;
    CScopedAppServices services{&log};
    CFakePacingClock clock;
    CRecordingProfile profile{&log};
    std::unique_ptr<CGameManager> manager;
    CRecordingGameMenu* menu = nullptr;
};
