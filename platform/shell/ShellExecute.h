#pragma once

// Our stand-in for the shell's "open": the address goes to the desktop's opener (xdg-open), started
// detached so the game neither waits for it nor leaves it behind as a zombie.
//
// With RE_SHELL_EXECUTE=log nothing is started: each call is recorded (ShellExecuteRecords) and
// written to the debugger channel, so tests and scripted runs never open a browser.

#include "platform/win32/Window.h"

#include <string>
#include <vector>

// Errors of the shell's convention: a result above 32 is success.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int kShellExecuteSuccess = 42;

// Only the verb "open" (or null) is known; the file is the address handed to the opener. Returns
// kShellExecuteSuccess as a handle value, SE_ERR_NOASSOC for another verb or an empty address,
// SE_ERR_FNF when no opener is on the PATH or it cannot be started (reported on the debugger channel).
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

// The addresses recorded since the last clear while RE_SHELL_EXECUTE=log.
std::vector<std::string> ShellExecuteRecords();
void ClearShellExecuteRecords();
