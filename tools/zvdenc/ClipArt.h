#pragma once

// Procedural frames of a sample clip: a coloured background (scrolling stripes in inter clips), a
// bouncing disc, the clip's name as a title and the frame number. Alpha clips are an opaque rounded
// panel with a soft edge on a transparent ground. Bare clips (HUD panels the game writes on) are only the
// panel: a dark ground under a rim that glows and dims over the frames.

#include "tools/zvdenc/ClipManifest.h"
#include "tools/zvdenc/TextRaster.h"

#include <cstdint>
#include <vector>

// Pixels a scrolling background moves right per frame (the writer's motion candidate is its negative).
inline constexpr int kClipScrollStep = 4;

std::vector<std::uint8_t> DrawClipFrame(const TClipEntry& clip, std::uint32_t frame, const CTextRaster& text);

// One frame's tone (22050 samples per second, mono), continuing from frame to frame.
std::vector<std::int16_t> ClipFrameAudio(const TClipEntry& clip, std::uint32_t frame, float fps);
