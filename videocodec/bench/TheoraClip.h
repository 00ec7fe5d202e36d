#pragma once

// The comparator of the inter-coded decode: the same frames through libtheora at a quality whose
// PSNR matches ours.

#include <cstdint>
#include <vector>

namespace vidbench
{

struct TTheoraClip
{
    std::vector<std::vector<std::uint8_t>> headers;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::int64_t> granules;
    int quality = 0;
    double psnr = 0.0;
};

// Encodes the benchmark frames at the quality (0..63) whose mean luma PSNR is nearest `targetPsnr`.
const TTheoraClip& TheoraClip(double targetPsnr);

// Decodes every packet once; returns the number of frames decoded.
int DecodeTheora(const TTheoraClip& clip);

} // namespace vidbench
