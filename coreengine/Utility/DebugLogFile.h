#pragma once

// Control over the log file for tests and for the start of a run.

// Closes "debug.txt" so that the next line opens it afresh in the then current working folder and
// empties it, as at the start of a run. Not to be called while other threads are logging.
void RestartDebugLogFile();
