/*
 * Builds, once per process, a JPEG version of the benchmark frames and decodes it on demand. The
 * first JpegClip call compresses frame 0 at a range of qualities, decodes each result back to
 * planes and keeps the quality whose luma PSNR lies nearest the target. It then compresses each
 * frame at that quality, so DecodeJpegs has only decoding left to do. Compressor, decompressor and
 * buffers all assume kWidth by kHeight pictures in 4:2:0.
 */
#include "videocodec/bench/JpegClip.h"

#include "videocodec/bench/BenchClips.h"

#include <turbojpeg.h>

#include <cmath>
#include <memory>

namespace vidbench
{

namespace
{
std::vector<std::uint8_t> Compress(tjhandle handle, const TPlanes& p, int quality)
{
    const unsigned char* planes[3] = {p.y.data(), p.cb.data(), p.cr.data()};
    const int strides[3] = {static_cast<int>(kWidth), static_cast<int>(kWidth / 2),
                            static_cast<int>(kWidth / 2)};
    // A null pointer with size 0 makes TurboJPEG allocate the output itself, so it must go back
    // through tjFree once the bytes are copied.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompressFromYUVPlanes(handle, planes, kWidth, strides, kHeight, TJSAMP_420, &jpeg, &size, quality,
                            TJFLAG_FASTDCT);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

// All three planes are decoded, but only luma enters the score.
double LumaPsnr(tjhandle decoder, const std::vector<std::uint8_t>& jpeg, const TPlanes& source)
{
    // 4:2:0 halves chroma both ways, hence a quarter of the luma bytes per plane.
    std::vector<std::uint8_t> y(std::size_t{kWidth} * kHeight), cb(y.size() / 4), cr(y.size() / 4);
    unsigned char* planes[3] = {y.data(), cb.data(), cr.data()};
    int strides[3] = {static_cast<int>(kWidth), static_cast<int>(kWidth / 2), static_cast<int>(kWidth / 2)};
    tjDecompressToYUVPlanes(decoder, jpeg.data(), jpeg.size(), planes, kWidth, strides, kHeight,
                            TJFLAG_FASTDCT);
    return Psnr(source.y.data(), y.data(), y.size());
}
} // namespace

const TJpegClip& JpegClip(double targetPsnr)
{
    // The first call's target fixes the clip; later calls return it whatever they pass.
    static std::unique_ptr<TJpegClip> clip;
    if (clip)
        return *clip;
    tjhandle compressor = tjInitCompress();
    tjhandle decompressor = tjInitDecompress();
    const TPlanes first = MakeFrame(0);
    int best = 75;
    double bestGap = 1e9;
    for (int q = 30; q <= 98; ++q)
    {
        const double gap =
            std::fabs(LumaPsnr(decompressor, Compress(compressor, first, q), first) - targetPsnr);
        // The strict comparison keeps the lower quality on a tie.
        if (gap < bestGap)
        {
            bestGap = gap;
            best = q;
        }
    }
    clip = std::make_unique<TJpegClip>();
    clip->quality = best;
    double sum = 0.0;
    int measured = 0;
    for (std::uint32_t i = 0; i < kFrames; ++i)
    {
        const TPlanes p = MakeFrame(i);
        clip->frames.push_back(Compress(compressor, p, best));
        // Frames 0, 10, 20 and so on are sampled for the reported mean.
        if (i % 10 == 0)
        {
            sum += LumaPsnr(decompressor, clip->frames.back(), p);
            ++measured;
        }
    }
    clip->psnr = sum / measured;
    tjDestroy(compressor);
    tjDestroy(decompressor);
    return *clip;
}

int DecodeJpegs(const TJpegClip& clip)
{
    // Handle and planes persist between calls, so repeated calls do not set them up again; each
    // frame overwrites the last.
    static tjhandle decoder = tjInitDecompress();
    static std::vector<std::uint8_t> y(std::size_t{kWidth} * kHeight), cb(y.size() / 4), cr(y.size() / 4);
    unsigned char* planes[3] = {y.data(), cb.data(), cr.data()};
    int strides[3] = {static_cast<int>(kWidth), static_cast<int>(kWidth / 2), static_cast<int>(kWidth / 2)};
    int frames = 0;
    for (const std::vector<std::uint8_t>& jpeg : clip.frames)
    {
        tjDecompressToYUVPlanes(decoder, jpeg.data(), jpeg.size(), planes, kWidth, strides, kHeight,
                                TJFLAG_FASTDCT);
        ++frames;
    }
    return frames;
}

} // namespace vidbench
