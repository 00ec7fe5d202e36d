#pragma once

// Ending the process. The exit is an ordinary one (exit handlers and static destructors run). Tests
// install a hook to observe fatal paths: the hook runs first and may throw to leave the path; if it
// returns, the process ends as usual.

#include "platform/win32/WinTypes.h"

using ProcessExitHook = void (*)(UINT exitCode);

// Installs a hook (null removes it) and returns the previous one.
ProcessExitHook SetProcessExitHook(ProcessExitHook hook);

// Ends the process with `exitCode`. When several threads get here at once, the first ends the process
// and the others wait for it.
[[noreturn]] void ExitProcess(UINT exitCode);
