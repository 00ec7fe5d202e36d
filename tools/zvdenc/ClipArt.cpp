#include "tools/zvdenc/ClipArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kAudioRate = 22050;

std::uint32_t NameHash(const std::string& name)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string Title(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void Background(const TClipEntry& clip, std::uint32_t frame, std::vector<std::uint8_t>& rgba)
{
    const std::uint32_t hash = NameHash(clip.path);
    const int base[3] = {static_cast<int>(hash & 0x7F) + 40, static_cast<int>((hash >> 8) & 0x7F) + 40,
                         static_cast<int>((hash >> 16) & 0x7F) + 40};
    const int scroll = clip.inter ? static_cast<int>(frame) * kClipScrollStep : 0;
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            const bool stripe = ((static_cast<int>(x) - scroll + 4096) / 16) % 2 == 0;
            const int shade = static_cast<int>(y * 60 / clip.height) + (stripe ? 30 : 0);
            std::uint8_t* p = &rgba[(std::size_t{y} * clip.width + x) * 4];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(std::clamp(base[k] + shade, 0, 255));
            p[3] = 255;
        }
}

void PanelAlpha(const TClipEntry& clip, std::vector<std::uint8_t>& rgba)
{
    const double radius = std::min(clip.width, clip.height) * 0.25;
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            // Distance outside a rounded rectangle inset by 3 pixels.
            const double dx =
                std::max(0.0, std::fabs(x + 0.5 - clip.width / 2.0) - (clip.width / 2.0 - 3 - radius));
            const double dy =
                std::max(0.0, std::fabs(y + 0.5 - clip.height / 2.0) - (clip.height / 2.0 - 3 - radius));
            const double outside = std::sqrt(dx * dx + dy * dy) - radius;
            rgba[(std::size_t{y} * clip.width + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::clamp(128.0 - outside * 64.0, 0.0, 255.0));
        }
}

// A bare panel: a dark glassy ground under a rim that brightens and dims over the clip, so that the
// game's segments of it still show movement; the game draws its numbers and icons on top.
void BarePanel(const TClipEntry& clip, std::uint32_t frame, std::vector<std::uint8_t>& rgba)
{
    const double glow = 0.5 + 0.5 * std::sin(frame * 2.0 * kPi / 20.0);
    const double rimWidth = 4.0;
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            const double edge = std::min({x + 0.5, clip.width - x - 0.5, y + 0.5, clip.height - y - 0.5});
            const double rim = std::clamp(1.0 - (edge - 3.0) / rimWidth, 0.0, 1.0) * (0.4 + 0.6 * glow);
            const double shade = 0.8 - 0.3 * y / clip.height;
            const double ground[3] = {24.0 * shade, 34.0 * shade, 58.0 * shade};
            const double light[3] = {120.0, 200.0, 255.0};
            std::uint8_t* p = &rgba[(std::size_t{y} * clip.width + x) * 4];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(
                    std::clamp(ground[k] + (light[k] - ground[k]) * rim, 0.0, 255.0));
            p[3] = 255;
        }
}

void Disc(const TClipEntry& clip, std::uint32_t frame, std::vector<std::uint8_t>& rgba)
{
    const double r = std::max(4.0, clip.height / 6.0);
    const double t = frame * 0.15;
    const double cx = clip.width / 2.0 + (clip.width / 2.0 - r - 2) * std::sin(t);
    const double cy = clip.height * 0.62 + (clip.height * 0.3 - r) * std::cos(t * 1.7);
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            if (cover <= 0.0)
                continue;
            std::uint8_t* p = &rgba[(std::size_t{y} * clip.width + x) * 4];
            const std::uint8_t disc[3] = {250, 230, 60};
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(disc[k] * cover + p[k] * (1.0 - cover));
            p[3] = static_cast<std::uint8_t>(std::max(static_cast<double>(p[3]), 255.0 * cover));
        }
}
} // namespace

std::vector<std::uint8_t> DrawClipFrame(const TClipEntry& clip, std::uint32_t frame, const CTextRaster& text)
{
    std::vector<std::uint8_t> rgba(std::size_t{clip.width} * clip.height * 4);
    if (clip.bare)
        BarePanel(clip, frame, rgba);
    else
        Background(clip, frame, rgba);
    if (clip.alpha)
        PanelAlpha(clip, rgba);
    if (clip.bare)
        return rgba;
    Disc(clip, frame, rgba);
    const std::string title = Title(clip.path);
    float size = static_cast<float>(clip.height) * 0.22f;
    while (size > 6.0f && text.Measure(title, size) > static_cast<int>(clip.width) - 6)
        size -= 1.0f;
    const std::uint8_t white[3] = {255, 255, 255};
    const std::uint8_t dark[3] = {20, 20, 30};
    text.Draw(rgba, static_cast<int>(clip.width), static_cast<int>(clip.height), title, 3, 2, size, white);
    const std::string number = std::to_string(frame);
    const float numberSize = std::max(8.0f, static_cast<float>(clip.height) * 0.2f);
    text.Draw(rgba, static_cast<int>(clip.width), static_cast<int>(clip.height), number,
              static_cast<int>(clip.width) - text.Measure(number, numberSize) - 4,
              static_cast<int>(clip.height) - static_cast<int>(numberSize) - 3, numberSize, dark);
    return rgba;
}

std::vector<std::int16_t> ClipFrameAudio(const TClipEntry& clip, std::uint32_t frame, float fps)
{
    const int perFrame = static_cast<int>(std::lround(kAudioRate / double{fps}));
    const double pitch = 220.0 + NameHash(clip.path) % 440;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(perFrame));
    for (int i = 0; i < perFrame; ++i)
    {
        const double t = (static_cast<double>(frame) * perFrame + i) / kAudioRate;
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(6000.0 * std::sin(2.0 * kPi * pitch * t)));
    }
    return samples;
}
