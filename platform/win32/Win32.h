#pragma once

// The Windows kernel and user services the engine uses, in one include: base types and result codes,
// the thread's last error, critical sections, events and semaphores with the wait functions,
// timing, the debugger channel, message boxes and process exit.

#include "platform/win32/CriticalSection.h"
#include "platform/win32/DebugOutput.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/ProcessExit.h"
#include "platform/win32/SyncObjects.h"
#include "platform/win32/Timing.h"
#include "platform/win32/WinErrors.h"
#include "platform/win32/WinTypes.h"
