#pragma once

#include "coreengine/Templates/String.h"

// Whole-file text reading and writing, the working folder, and date comparison of two versions of a
// file. Paths are engine paths (either separator, any letter case on disk).

// Reads the whole file, from the packages or the disk, into `text`: 1, or 0 with `text` unchanged.
int LoadTextFile(const char* path, String& text);
// Reads a one-line name file (an event's or a stage's name) as LoadTextFile does, without the line
// ends after the name that a text editor leaves there.
int LoadNameFile(const char* path, String& name);
// Replaces the disk file with the text's characters (no terminator), written beside it and renamed
// over it once on the disk: 1; or 0 with the previous file untouched and the thread's last error set.
int SaveTextFile(const char* path, const String& text);

// The process's working folder with '/' separators and no trailing '/'.
String GetCurrentFolder();

// Which of two versions of a file is newer: 0 when neither exists, -1 when only b exists, 1 when only
// a exists; when both exist but cannot both be read from disk, the one that can counts as newer (0
// when neither can); otherwise 1 when a was written later than b, else -1 (equal times give -1).
int CompareFileDates(const char* a, const char* b);
