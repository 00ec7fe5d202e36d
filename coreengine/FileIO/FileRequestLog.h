#pragma once

// With RE_FILE_LOG=FILE in the environment, every name the game asks its files for is appended to
// FILE, one line each, whether it was found or not: "<asked>\t<answer>\t<name>". Asked is "load"
// (LoadGameFile), "exists" (FileExists), "find" (a package pattern) or "folder"
// (FindFirstGameFolder); the answer is where it came from ("overlay", "package", "disk") or
// "missing" ("withheld" when the file overlay hides it). The list of every file the game reads is
// checked against these lines.

// Appends one line when a log is open. Safe from any thread.
void LogFileRequest(const char* asked, const char* answer, const char* name);

// Tests: log to this path instead of RE_FILE_LOG's (appending); null stops logging.
void SetFileRequestLogPath(const char* path);
