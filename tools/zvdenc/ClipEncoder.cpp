/*
 * Turns one clip entry into a finished stream held in memory. The entry and the encoding settings
 * fill the writer's options once; then each frame is drawn as RGBA, split into luma, chroma and
 * alpha planes, and added in frame order, with its tone when the clip has sound. A refused frame
 * gives an empty vector, which callers take as failure.
 */
#include "tools/zvdenc/ClipEncoder.h"

#include "tools/zvdenc/ClipArt.h"
#include "videocodec/ZvdWriter.h"

#include <string>

namespace
{
// Clips with sound use each of the three codings in turn, by name.
std::uint8_t AudioCodingFor(const TClipEntry& clip)
{
    // The remainder 0 to 2 plus 1 gives 1, 2 or 3, which leaves 0 for clips without sound.
    return static_cast<std::uint8_t>(1 + std::hash<std::string>{}(clip.path) % 3);
}
} // namespace

std::vector<std::uint8_t> EncodeClip(const TClipEntry& clip, const TClipEncoding& encoding,
                                     const CTextRaster& text)
{
    TZvdWriterOptions options;
    options.nWidth = static_cast<std::uint16_t>(clip.width);
    options.nHeight = static_cast<std::uint16_t>(clip.height);
    options.fFramesPerSecond = encoding.fps;
    options.nQuality = encoding.quality;
    options.bAlpha = clip.alpha;
    options.bInter = clip.inter;
    options.nKeyInterval = encoding.keyInterval;
    options.nDeflateLevel = encoding.deflateLevel;
    options.nAudioCoding = clip.audio ? AudioCodingFor(clip) : 0;
    if (clip.inter)
        options.MotionCandidates = {{-kClipScrollStep, 0}};
    CZvdWriter writer(options);
    const std::size_t lumaSize = std::size_t{clip.width} * clip.height;
    // Each chroma plane holds a quarter of the luma samples: a 64x32 clip has 2048 luma and 512
    // per chroma plane. The buffers are refilled for every frame.
    std::vector<std::uint8_t> luma(lumaSize), alpha(lumaSize), cb(lumaSize / 4), cr(lumaSize / 4);
    for (std::uint32_t i = 0; i < clip.frames; ++i)
    {
        const std::vector<std::uint8_t> rgba = DrawClipFrame(clip, i, text);
        VidRgbaToStudioPlanes(rgba.data(), clip.width, clip.height, luma.data(), cb.data(), cr.data(),
                              alpha.data());
        const TZvdSourceFrame frame{luma.data(), cb.data(), cr.data(), alpha.data()};
        std::vector<std::int16_t> audio;
        if (clip.audio)
            audio = ClipFrameAudio(clip, i, encoding.fps);
        if (!writer.AddFrame(frame, audio.empty() ? nullptr : audio.data(),
                             static_cast<std::uint32_t>(audio.size())))
            return {};
    }
    return writer.Finish();
}
