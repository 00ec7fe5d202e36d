#pragma once

// The log files behind the printers.

#include <cstddef>

// Appends `length` bytes to "debug.txt" and flushes, opening the file first if needed (the first
// successful open of a run empties it). False when the file cannot be opened; *flushResult gets
// fflush's result otherwise.
bool AppendToDebugFile(const char* text, std::size_t length, int* flushResult);

// Appends to the second log file while one is open (see OpenLogFile).
void AppendToSecondLogFile(const char* text, std::size_t length);

// Closes "debug.txt" so that the next line opens it afresh in the then current working folder and
// empties it, as at the start of a run. For tests; not to be called while other threads are logging.
void RestartDebugLogFile();
