#pragma once

// The comparator of the intra-only decode: each benchmark frame as a 4:2:0 JPEG from TurboJPEG, at
// the quality whose PSNR matches ours, decoded back to planes.

#include <cstdint>
#include <vector>

namespace vidbench
{

struct TJpegClip
{
    std::vector<std::vector<std::uint8_t>> frames;
    int quality = 0;
    double psnr = 0.0;
};

const TJpegClip& JpegClip(double targetPsnr);
int DecodeJpegs(const TJpegClip& clip);

} // namespace vidbench
