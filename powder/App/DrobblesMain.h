#pragma once

#include "coreengine/Graphics/WindowDesc.h"

// The game's start, main loop and exit on the main thread.

// The game's main: reads the switches, starts the online service (the game runs on without it),
// starts the engine with the game window and the game manager,
// runs the main loop and ends through DrobblesExit. Returns only when it cannot start: 0 when the
// window cannot be described, kEngineStartFailedExitCode when the engine does not start (after a
// message box that says why).
int DrobblesMain(const char* commandLine);
inline constexpr int kEngineStartFailedExitCode = 2;

// The window description from the settings, centred on the primary screen.
int FillWindowDesc(TWindowDesc* pDesc);
// The floating-point mode of this thread and of every worker, and the worker pool with the game's job
// slots: the threads as the game runs its updates on them.
void StartGameThreads();
// StartGameThreads, the user manager and the game manager; returns 1.
int InitGame();
// One pass of the main loop's body: n + 1 updates, one render, the present.
void RunFrame();
// The extra fixed steps n of this frame (fast-forward and 30 frames per second).
int ComputeExtraSteps();
// Pumps the window's messages and runs frames until a quit or exit request, the quit message or a lost
// window. A frame of a game still loading ends with a 10 ms sleep.
void RunMainLoop();
// Waits (10 ms at a time) until the loader thread has finished.
void WaitForLoadingToFinish();
// Ends the process with exit code 0 after deleting the game manager and shutting the engine down.
[[noreturn]] void DrobblesExit();
// SIGINT and SIGTERM ask the main loop to quit, as closing the window does.
void InstallQuitSignals();

LRESULT GameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
