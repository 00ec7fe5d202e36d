#pragma once

// Writes 16-bit stereo 44100 Hz WAV files: the header is written at open and its two sizes at close.

#include <cstdio>

// The open file, with the byte offset of the data size field in *dataSizeOffset; null when the file
// cannot be created or the header cannot be written.
std::FILE* AudWavWriterOpen(const char* path, long* dataSizeOffset);
// Fills in the RIFF and data sizes and closes the file; 1, or -1 when a write failed (the file is
// closed either way).
int AudWavWriterClose(std::FILE* file, long dataSizeOffset);
