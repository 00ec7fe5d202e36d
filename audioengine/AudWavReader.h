#pragma once

// The RIFF/WAVE reader: the header parser and a sample source over the "data" chunk.

#include <cstdint>

struct AudDataSource;
struct AudSampleSource;

struct AudWavHeader
{
    std::uint32_t riffSize;
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint32_t fmtSize;
    std::uint32_t sampleRate;
    std::uint32_t byteRate;
    // The byte offset just behind the "data" chunk header, and the chunk's size.
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
};

// Walks the chunks until "fmt " and "data" are both found (in either order; odd-sized chunks carry a
// pad byte) and leaves the data source at the first data byte. 1, or -1 when the source is null, the
// file is not RIFF/WAVE, a "fmt " chunk is shorter than 16 bytes, a chunk runs past the file's end or
// the chunks end first; the reason is then the thread's refusal (AudRefusal.h).
int AudWavReadHeader(AudDataSource* source, AudWavHeader* header);

// A sample source over the PCM of a WAV file (it holds a reference to the data source). Null, with the
// thread's refusal saying why, when the header does not parse or describes no playable PCM: no whole
// byte per frame, no or more than two channels, or rate 0. The data size is cut to the bytes the
// source really holds.
AudSampleSource* AudSampleSourceCreateWav(AudDataSource* source);
