#pragma once

#include <atomic>

// The program-wide state of the game's start, main loop and exit. The quit and exit flags are set
// from signal handlers and the window procedure and read by the main loop, so they are atomics.

// Closing the window, Alt+F4, SIGINT or SIGTERM, or the exit: the main loop stops.
extern std::atomic<int> gQuitRequested;
// The exit or a requested quit: the main loop stops after the current frame.
extern std::atomic<int> gExitRequested;
// Guards the exit against a second entry.
extern std::atomic<int> gExitEntered;

// The language chosen on the command line: 0 English, 1 French, 2 Italian, 3 German, 4 Spanish,
// 5 Japanese, 6 none chosen.
extern int gLanguage;
// The frame pacing may drop to 30 frames per second ("/no_30fps_drops" clears it).
extern int gAllow30FpsDrops;
// A world, stage and event were given on the command line (0-based).
extern int gDirectStart;
extern int gStartWorld;
extern int gStartStage;
extern int gStartEvent;
// Started with "--edit": the editors' overlay is read in front of the install.
extern int gEditorMode;
// Extra fixed steps of the current frame.
extern int gExtraSteps;
// The game runs at 30 frames per second now.
extern int gThirtyFpsMode;

inline constexpr int kNoLanguage = 6;

// The command-line switches back at their start values (for tests).
void ResetProgramSwitches();
