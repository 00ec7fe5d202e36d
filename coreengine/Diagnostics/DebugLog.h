#pragma once

// The engine's log: every line goes to the debugger channel and to "debug.txt" in the working folder,
// which the first line of each run empties. Callable from any thread; each line reaches the file in
// one write followed by a flush, so the log survives a crash. Logging never fails the caller.
//
// Also here: the orderly exit of fatal paths (QuitToDashboard), the assertion report, and the
// one-call message boxes for fatal errors, errors and information.

#include <cstdarg>

#ifndef RE_PRINTF_FORMAT
#define RE_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#endif

// The tagged printer: writes "file(line): function: message\n". Messages are cut at 16,383 bytes.
// Returns the flush result (0 when the line reached the file), or 0 when "debug.txt" cannot be opened.
int DebugLogAt(const char* function, const char* file, int line, const char* fmt, ...) RE_PRINTF_FORMAT(4, 5);
int DebugLogAtV(const char* function, const char* file, int line, const char* fmt, va_list args)
    RE_PRINTF_FORMAT(4, 0);

// Tags the line with the calling function, source file and line.
#define DEBUG_LOG_AT(fmt, ...) DebugLogAt(__func__, __FILE__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)

// The plain printer: writes the message as it is (no line feed added), also into the second log
// file while one is open. Messages are cut at 299 bytes. Returns the length written.
int DebugLog(const char* fmt, ...) RE_PRINTF_FORMAT(1, 2);

// Appends `text` as it is to "debug.txt" and flushes; 0 when the file cannot be opened, else 1.
int WriteDebugText(const char* text);

// Opens a second log file (mode "w") that the plain printer copies into, replacing one already open.
// A null path does nothing.
void OpenLogFile(const char* path);

// Logs "Quitting to dashboard!" and ends the process with kQuitToDashboardExitCode. The fatal paths
// (a fatal message box, a removed or unreadable main package) are its only callers, so the exit code
// tells a launcher that the game did not end normally. Does not return (a test hook installed with
// SetProcessExitHook may throw out of it).
inline constexpr int kQuitToDashboardExitCode = 1;
[[noreturn]] void QuitToDashboard();

// Reports a failed engine assertion: logs "file(line): ASSERT: expression\n" and queues an "ASSERT"
// message box (error icon, caption "ASSERT ERROR", buttons "OK" and "DEBUG") without waiting for it.
void HandleAssert(const char* expression, const char* file, int line);

// One-call message boxes with the game's title as caption. Each waits until the player closed the box.
// ShowFatalMessage then quits to the dashboard and never returns; the others return.
[[noreturn]] void ShowFatalMessage(const char* text);
void ShowErrorMessage(const char* text);
void ShowInfoMessage(const char* text);
