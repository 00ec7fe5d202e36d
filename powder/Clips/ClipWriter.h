#pragma once

#include <cstddef>
#include <cstdint>

class CEventRecorder;

// The file form of a recorder's clip, format word kClipFormatWord, header values as the recorder holds
// them. A snapshot event whose snapshot is missing is written as a snapshot of no balls.

// The exact number of bytes WriteClip writes.
std::uint64_t ClipByteSize(const CEventRecorder& recorder);
// Writes the clip into a buffer of ClipByteSize bytes.
void WriteClip(const CEventRecorder& recorder, std::uint8_t* pOut);
