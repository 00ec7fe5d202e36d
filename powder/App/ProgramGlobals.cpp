/*
 * Defines the program-wide flags and switches with their start values, and can put the switches
 * back.
 */
#include "powder/App/ProgramGlobals.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"

std::atomic<int> gQuitRequested{0};
std::atomic<int> gExitRequested{0};
std::atomic<int> gExitEntered{0};
int gLanguage = kNoLanguage;
int gAllow30FpsDrops = 1;
int gDirectStart = 0;
int gStartWorld = 0;
int gStartStage = 0;
int gStartEvent = 0;
int gEditorMode = 0;
int gExtraSteps = 0;
int gThirtyFpsMode = 0;

// Leaves the quit and exit flags, gExtraSteps and gThirtyFpsMode as they are.
void ResetProgramSwitches()
{
    gLanguage = kNoLanguage;
    gAllow30FpsDrops = 1;
    gNoFloatingPointSetup = false;
    gDirectStart = 0;
    gStartWorld = 0;
    gStartStage = 0;
    gStartEvent = 0;
    gEditorMode = 0;
}
