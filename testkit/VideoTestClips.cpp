/*
 * Makes moving colour-bar clips: ColourBarsRgba draws a frame, EncodeClip converts the frames to
 * planes and feeds them to the writer in order, and WriteClip stores the finished stream. A
 * picture depends only on the clip's size and the frame number, so a test can draw the same source
 * frame again.
 */
#include "testkit/VideoTestClips.h"

#include "videocodec/ZvdWriter.h"

#include <fstream>

namespace video_test
{

std::vector<std::uint8_t> ColourBarsRgba(const TClipSpec& layout, std::uint32_t frame)
{
    static const std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                            {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    std::vector<std::uint8_t> rgba(std::size_t{layout.width} * layout.height * 4);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        for (std::uint32_t x = 0; x < layout.width; ++x)
        {
            // The bars move left by one pixel per frame, and the modulo wraps them and keeps the
            // index within 0 to 7. With width 64, x = 8 in frame 0 gives 8 * 8 / 64 = bar 1; x =
            // 63 in frame 1 wraps to bar 0.
            const std::uint32_t bar = ((x + frame) % layout.width) * 8 / layout.width;
            std::uint8_t* p = &rgba[(std::size_t{y} * layout.width + x) * 4];
            p[0] = bars[bar][0];
            p[1] = bars[bar][1];
            p[2] = bars[bar][2];
            // Alpha rises from 0 at the left edge to 255 at the right. The width must be at least
            // 2, as width - 1 is the divisor.
            p[3] = static_cast<std::uint8_t>(x * 255 / (layout.width - 1));
        }
    return rgba;
}

std::vector<std::uint8_t> EncodeClip(const TClipSpec& layout)
{
    TZvdWriterOptions options;
    // Width and height must fit in 16 bits, because the frames below are drawn with the full
    // values.
    options.nWidth = static_cast<std::uint16_t>(layout.width);
    options.nHeight = static_cast<std::uint16_t>(layout.height);
    options.fFramesPerSecond = layout.fps;
    options.bAlpha = layout.alpha;
    options.bInter = layout.inter;
    options.nKeyInterval = layout.keyInterval;
    options.nQuality = layout.quality;
    options.nDeflateLevel = 6;
    CZvdWriter writer(options);
    const std::size_t lumaSize = std::size_t{layout.width} * layout.height;
    // Each chroma plane has a quarter of the luma samples: 64 x 32 gives 2048 luma and 512 each
    // for cb and cr.
    std::vector<std::uint8_t> luma(lumaSize), alpha(lumaSize), cb(lumaSize / 4), cr(lumaSize / 4);
    for (std::uint32_t i = 0; i < layout.frames; ++i)
    {
        const std::vector<std::uint8_t> rgba = ColourBarsRgba(layout, i);
        VidRgbaToStudioPlanes(rgba.data(), layout.width, layout.height, luma.data(), cb.data(), cr.data(),
                              alpha.data());
        // One refused frame abandons the whole clip, and the caller gets an empty stream.
        if (!writer.AddFrame(TZvdSourceFrame{luma.data(), cb.data(), cr.data(), alpha.data()}))
            return {};
    }
    return writer.Finish();
}

std::string WriteClip(const std::filesystem::path& folder, const std::string& name, const TClipSpec& layout)
{
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> stream = EncodeClip(layout);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    return (folder / name).string();
}

} // namespace video_test
