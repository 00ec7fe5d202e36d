#pragma once

// The benchmark's material: procedural 1280x720 frames (a scrolling textured background with moving
// discs), encoded once per process by our writer, libtheora and TurboJPEG at matched quality.

#include <cstdint>
#include <vector>

namespace vidbench
{

inline constexpr std::uint32_t kWidth = 1280;
inline constexpr std::uint32_t kHeight = 720;
inline constexpr std::uint32_t kFrames = 300;
inline constexpr int kScroll = 4;

struct TPlanes
{
    std::vector<std::uint8_t> y, cb, cr, a;
};

// Frame i in studio-swing planes (alpha: a soft-edged panel).
TPlanes MakeFrame(std::uint32_t index);

double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);

// Our stream of the frames: inter-coded with motion copies, or every frame a key frame.
const std::vector<std::uint8_t>& ZvdStream(bool inter, bool alpha);
// Mean luma PSNR of our stream against the source (measured once).
double ZvdPsnr(bool inter);

} // namespace vidbench
