#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CEventRecorder;

// Reads a whole clip into an empty recorder: header values, events and snapshots. Nothing in the
// bytes is trusted: every count is bounded by the bytes left, and a clip that is cut, lies about a
// count, names an unknown event type, lets the steps go back, holds non-finite snapshot or opening
// values or has bytes after its last event is refused. The format word must be kClipFormatWord, or
// also kClipCinematicFormatWord when bCinematicReader is set.
//
// Returns the reason for a refusal (the recorder then holds whatever was read so far and is to be
// dropped), or an empty string when the clip was read whole.
std::string ReadClip(const std::uint8_t* pData, std::size_t nSize, int bCinematicReader, CEventRecorder& out);
