#pragma once

// The debugger channel. There is no debugger channel here: the text goes to stderr when the
// environment variable REZ_DEBUG_OUTPUT is set to anything but "0" (or when switched on in code),
// and nowhere otherwise, so the game does not talk on the console by default.

#include "platform/win32/WinTypes.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

// Always FALSE: a debugger cannot be detected reliably, and the callers' fallback is the useful path.
BOOL IsDebuggerPresent();
// Raises SIGTRAP.
void DebugBreak();

// Overrides the environment's choice; returns the previous setting.
bool SetDebugOutputToStderr(bool enabled);
