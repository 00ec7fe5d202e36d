#include "testkit/VideoTestClips.h"

#include "videocodec/ZvdWriter.h"

#include <fstream>

namespace video_test
{

std::vector<std::uint8_t> ColourBarsRgba(const TClipSpec& spec, std::uint32_t frame)
{
    static const std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                            {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    std::vector<std::uint8_t> rgba(std::size_t{spec.width} * spec.height * 4);
    for (std::uint32_t y = 0; y < spec.height; ++y)
        for (std::uint32_t x = 0; x < spec.width; ++x)
        {
            const std::uint32_t bar = ((x + frame) % spec.width) * 8 / spec.width;
            std::uint8_t* p = &rgba[(std::size_t{y} * spec.width + x) * 4];
            p[0] = bars[bar][0];
            p[1] = bars[bar][1];
            p[2] = bars[bar][2];
            p[3] = static_cast<std::uint8_t>(x * 255 / (spec.width - 1));
        }
    return rgba;
}

std::vector<std::uint8_t> EncodeClip(const TClipSpec& spec)
{
    TZvdWriterOptions options;
    options.nWidth = static_cast<std::uint16_t>(spec.width);
    options.nHeight = static_cast<std::uint16_t>(spec.height);
    options.fFramesPerSecond = spec.fps;
    options.bAlpha = spec.alpha;
    options.bInter = spec.inter;
    options.nKeyInterval = spec.keyInterval;
    options.nQuality = spec.quality;
    options.nDeflateLevel = 6;
    CZvdWriter writer(options);
    const std::size_t lumaSize = std::size_t{spec.width} * spec.height;
    std::vector<std::uint8_t> luma(lumaSize), alpha(lumaSize), cb(lumaSize / 4), cr(lumaSize / 4);
    for (std::uint32_t i = 0; i < spec.frames; ++i)
    {
        const std::vector<std::uint8_t> rgba = ColourBarsRgba(spec, i);
        VidRgbaToStudioPlanes(rgba.data(), spec.width, spec.height, luma.data(), cb.data(), cr.data(),
                              alpha.data());
        if (!writer.AddFrame(TZvdSourceFrame{luma.data(), cb.data(), cr.data(), alpha.data()}))
            return {};
    }
    return writer.Finish();
}

std::string WriteClip(const std::filesystem::path& folder, const std::string& name, const TClipSpec& spec)
{
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> stream = EncodeClip(spec);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    return (folder / name).string();
}

} // namespace video_test
