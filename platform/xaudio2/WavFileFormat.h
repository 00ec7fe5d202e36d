#pragma once

// The 16-bit stereo 44100 Hz PCM WAV file the audio outputs write: a 44-byte header whose two sizes
// are filled in when the file is finished. One place for this layout: the WAV-file output and the
// audio engine's WAV writer both use it.

#include <cstdint>
#include <cstdio>

inline constexpr long kWavHeaderBytes = 44;
// The byte offset of the "data" size field in the header.
inline constexpr long kWavDataSizeOffset = 40;

// Writes the header with both sizes 0 at the current position. Returns false when the write fails.
bool WriteWavHeader(std::FILE* file);
// Writes the RIFF size (file length - 8) at offset 4 and the data size (file length - dataSizeOffset
// - 4) at dataSizeOffset, then leaves the position at the end. Sizes past 4 GB are clamped.
bool FinishWavHeader(std::FILE* file, long dataSizeOffset);
