/*
 * Draws a deterministic moving test clip, encodes it and measures how closely the decoded luma
 * matches the source. MakeFrame depends on nothing but the frame index, so source frames are never
 * stored: ZvdStream draws them while encoding, and ZvdPsnr draws the sampled ones again to
 * compare. ZvdStream keeps each encoded stream for the life of the process, so the first request
 * for a variant pays for the encoding.
 */
#include "videocodec/bench/BenchClips.h"

#include "videocodec/VidDecoder.h"
#include "videocodec/ZvdWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vidbench
{

namespace
{
std::uint32_t Hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}
} // namespace

TPlanes MakeFrame(std::uint32_t index)
{
    TPlanes p;
    p.y.resize(std::size_t{kWidth} * kHeight);
    p.a.resize(p.y.size());
    p.cb.resize(p.y.size() / 4);
    p.cr.resize(p.y.size() / 4);
    const int shift = static_cast<int>(index) * kScroll;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
        {
            // u is the position in the background: x = 100 in frame 0 and x = 104 in frame 1 both
            // give u = 100, so the texture repeats exactly, 4 samples further right.
            const int u = static_cast<int>(x) - shift;
            const double wave = 40.0 * std::sin(u * 0.031) * std::cos(y * 0.023);
            // u falls to -1196 in the last frame; adding 4096 keeps it positive before the cast.
            const int grain = static_cast<int>(Hash(static_cast<std::uint32_t>(u + 4096) * 7919u + y) & 7);
            p.y[y * kWidth + x] =
                static_cast<std::uint8_t>(std::clamp(110.0 + wave + grain + y * 0.05, 16.0, 235.0));
            // Alpha is 255 for x 80..1200 and y 80..640, then loses 8 per sample of distance: x =
            // 70 at mid-height gives 175.
            const double ex = std::max(0.0, std::fabs(x - 640.0) - 560.0),
                         ey = std::max(0.0, std::fabs(y - 360.0) - 280.0);
            p.a[y * kWidth + x] =
                static_cast<std::uint8_t>(std::clamp(255.0 - std::hypot(ex, ey) * 8.0, 0.0, 255.0));
        }
    for (std::uint32_t y = 0; y < kHeight / 2; ++y)
        for (std::uint32_t x = 0; x < kWidth / 2; ++x)
        {
            const int u = static_cast<int>(x) - shift / 2;
            p.cb[y * (kWidth / 2) + x] = static_cast<std::uint8_t>(128 + 30 * std::sin(u * 0.02));
            p.cr[y * (kWidth / 2) + x] = static_cast<std::uint8_t>(128 + 30 * std::cos(y * 0.03));
        }
    // Three discs moving on their own paths.
    for (int d = 0; d < 3; ++d)
    {
        const double cx = 640.0 + 400.0 * std::sin(index * 0.05 + d * 2.1);
        const double cy = 360.0 + 200.0 * std::cos(index * 0.07 + d);
        const int r = 60 + d * 20;
        for (int y = std::max(0, static_cast<int>(cy) - r);
             y < std::min<int>(kHeight, static_cast<int>(cy) + r); ++y)
            for (int x = std::max(0, static_cast<int>(cx) - r);
                 x < std::min<int>(kWidth, static_cast<int>(cx) + r); ++x)
                if (std::hypot(x - cx, y - cy) < r)
                {
                    p.y[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>(200 - d * 40);
                    p.cb[static_cast<std::size_t>(y / 2) * (kWidth / 2) + static_cast<std::size_t>(x / 2)] =
                        static_cast<std::uint8_t>(90 + d * 40);
                }
    }
    return p;
}

double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    // Identical data would divide by zero, so it scores 100; an error of 1 in every sample gives
    // about 48.1 dB.
    return sum == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / sum);
}

const std::vector<std::uint8_t>& ZvdStream(bool inter, bool alpha)
{
    static std::map<std::pair<bool, bool>, std::vector<std::uint8_t>> streams;
    // A new pair gets an empty vector, which marks it as not yet encoded. Map nodes don't move, so
    // references returned earlier survive later insertions.
    std::vector<std::uint8_t>& stream = streams[{inter, alpha}];
    if (!stream.empty())
        return stream;
    TZvdWriterOptions o;
    o.nWidth = kWidth;
    o.nHeight = kHeight;
    o.nQuality = 75;
    o.bInter = inter;
    o.bAlpha = alpha;
    o.nKeyInterval = inter ? 60 : 1;
    o.nDeflateLevel = 6;
    // The background at x was at x - 4 one frame earlier, hence the negative displacement.
    o.MotionCandidates = {{-kScroll, 0}};
    CZvdWriter writer(o);
    for (std::uint32_t i = 0; i < kFrames; ++i)
    {
        const TPlanes p = MakeFrame(i);
        writer.AddFrame(TZvdSourceFrame{p.y.data(), p.cb.data(), p.cr.data(), p.a.data()});
    }
    stream = writer.Finish();
    return stream;
}

// Averages the dB values of frames 0, 10, ... 290. Just the encoding is cached: each call decodes
// all 300 frames again.
double ZvdPsnr(bool inter)
{
    const std::vector<std::uint8_t>& stream = ZvdStream(inter, false);
    TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                             static_cast<std::uint32_t>(stream.size()));
    double sum = 0.0;
    int measured = 0;
    for (std::uint32_t i = 0; i < kFrames; ++i)
    {
        VidDecodeFrame(d);
        if (i % 10 == 0)
        {
            TVidFrame f{};
            VidGetFrame(d, &f);
            const TPlanes p = MakeFrame(i);
            // Psnr reads 1280 * 720 consecutive samples, so this relies on luma rows packed at the
            // frame width.
            sum += Psnr(p.y.data(), f.pLuma, p.y.size());
            ++measured;
        }
        VidAdvance(d);
    }
    VidClose(d);
    return sum / measured;
}

} // namespace vidbench
