/*
 * Draws a clip's frames and its tone from nothing but the clip entry, the frame number and the
 * text raster. DrawClipFrame sends face clips to the eye or mouth painter, gives bare clips a
 * glowing panel, and builds the others from a striped background, a moving disc, a title and the
 * frame number. The painters share one RGBA buffer and their order matters: the grounds write
 * every pixel with full alpha, PanelAlpha then cuts the corners, and the disc and text go on top.
 * ClipFrameAudio works separately and continues one sine wave from frame to frame.
 */
#include "tools/zvdenc/ClipArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kAudioRate = 22050;

// The 32-bit FNV-1a hash; the multiplication wraps on purpose. Reading unsigned chars gives bytes
// above 127 the same hash whether or not char is signed.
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
    // Each channel takes seven bits of the hash, giving 40 to 167. The shade adds up to 59 + 30,
    // so the sum can reach 256 and needs the clamp below.
    const int base[3] = {static_cast<int>(hash & 0x7F) + 40, static_cast<int>((hash >> 8) & 0x7F) + 40,
                         static_cast<int>((hash >> 16) & 0x7F) + 40};
    const int scroll = clip.inter ? static_cast<int>(frame) * kClipScrollStep : 0;
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            // Division truncates toward zero, so without the 4096 the values -15 to 15 would form
            // one double-width stripe. With it, -5 becomes 4091 / 16 = 255, an odd and thus darker
            // stripe.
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
    // A clip of 80x40 gets corners of radius 10. Alpha is 128 on the outline and changes by 64 per
    // pixel, reaching 0 two pixels outside and 255 about two pixels inside.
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
    // One pulse lasts 20 frames: 0.5 at frame 0, 1 at frame 5 and 0 at frame 15. The rim keeps at
    // least 0.4 of its strength below.
    const double glow = 0.5 + 0.5 * std::sin(frame * 2.0 * kPi / 20.0);
    const double rimWidth = 4.0;
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            const double edge = std::min({x + 0.5, clip.width - x - 0.5, y + 0.5, clip.height - y - 0.5});
            // Full strength up to 3 pixels from the nearest side, half at 5 and none from 7 on.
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
    // The disc stays between 0.32 and 0.92 of the height: at height 240 the radius is 40 and the
    // centre moves within 148.8 ± 32, so it covers 76.8 to 220.8, below the title.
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
            // Alpha is only ever raised, so the disc remains visible where PanelAlpha has made the
            // ground transparent.
            p[3] = static_cast<std::uint8_t>(std::max(static_cast<double>(p[3]), 255.0 * cover));
        }
}

// Face parts are drawn on a body: only the part itself is opaque. Eyes: two whites side by side with
// a dark rim (the game puts the pupils in), closing for a blink over the clip's last fifth; narrow
// eyes are flatter. A mouth: a dark smile that widens over the clip ("_IN") or narrows ("_OUT").
double SmoothCover(double inside)
{
    return std::clamp(inside + 0.5, 0.0, 1.0);
}

// Here i counts pixels, not bytes. The pixel is replaced, not blended, so its colour is stored
// even where alpha is 0.
void Put(std::vector<std::uint8_t>& rgba, std::size_t i, const double colour[3], double alpha)
{
    for (int k = 0; k < 3; ++k)
        rgba[i * 4 + k] = static_cast<std::uint8_t>(std::clamp(colour[k], 0.0, 255.0));
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::clamp(alpha * 255.0, 0.0, 255.0));
}

void EyesFrame(const TClipEntry& clip, std::uint32_t frame, std::vector<std::uint8_t>& rgba)
{
    const bool narrow = clip.path.find("Narrow") != std::string::npos;
    const double halfWidth = clip.width / 2.0;
    const double blinkStart = clip.frames * 0.8;
    // With 100 frames the blink starts at 80, is fully closed at 90 and has almost reopened at 99.
    const double blink =
        frame < blinkStart ? 0.0 : std::sin((frame - blinkStart) / (clip.frames - blinkStart) * kPi);
    const double rx = halfWidth * 0.38;
    // The floor of 0.08 leaves a thin slit when closed and keeps ry, a divisor below, above zero.
    const double ry = clip.height * (narrow ? 0.26 : 0.4) * std::max(0.08, 1.0 - blink);
    const double white[3] = {246.0, 244.0, 236.0};
    const double rim[3] = {40.0, 28.0, 28.0};
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            const double cx = (x < halfWidth ? 0.5 : 1.5) * halfWidth;
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - clip.height / 2.0) / ry;
            // Distance inside the ellipse's rim, roughly in pixels.
            const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
            const double cover = SmoothCover(inside);
            // Shifting the edge 1.5 pixels inward leaves a dark rim of about that width before the
            // white begins.
            const double t = SmoothCover(inside - 1.5);
            double colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = rim[k] + (white[k] - rim[k]) * t;
            Put(rgba, std::size_t{y} * clip.width + x, colour, cover);
        }
}

void MouthFrame(const TClipEntry& clip, std::uint32_t frame, std::vector<std::uint8_t>& rgba)
{
    const bool widening = clip.path.find("_IN") != std::string::npos;
    // Runs from 0 on the first frame to 1 on the last; a single-frame clip takes 1, which avoids
    // dividing by zero.
    const double t = clip.frames > 1 ? static_cast<double>(frame) / (clip.frames - 1) : 1.0;
    const double smile = 0.15 + 0.85 * (widening ? t : 1.0 - t);
    const double rx = clip.width * 0.36;
    const double cy = clip.height * 0.35;
    const double ry = clip.height * 0.45 * smile + 1.5;
    const double lip[3] = {96.0, 22.0, 34.0};
    for (std::uint32_t y = 0; y < clip.height; ++y)
        for (std::uint32_t x = 0; x < clip.width; ++x)
        {
            // The lower half of an ellipse, with the upper lip's curve cut out of it.
            const double dx = (x + 0.5 - clip.width / 2.0) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double outer = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
            // Pixels below the lip's curve, as y grows downward. The curve dips by 0.35 * ry in
            // the middle and returns to cy at the corners, and the smaller of the two distances
            // keeps only what lies inside both shapes.
            const double upper = (y + 0.5) - (cy + ry * 0.35 * (1.0 - dx * dx));
            const double cover = SmoothCover(std::min(outer, upper + 1.0));
            Put(rgba, std::size_t{y} * clip.width + x, lip, cover);
        }
}
} // namespace

std::vector<std::uint8_t> DrawClipFrame(const TClipEntry& clip, std::uint32_t frame, const CTextRaster& text)
{
    std::vector<std::uint8_t> rgba(std::size_t{clip.width} * clip.height * 4);
    if (clip.face)
    {
        if (clip.path.find("Eye") != std::string::npos)
            EyesFrame(clip, frame, rgba);
        else
            MouthFrame(clip, frame, rgba);
        return rgba;
    }
    if (clip.bare)
        BarePanel(clip, frame, rgba);
    else
        Background(clip, frame, rgba);
    // Has to follow the ground, which sets alpha to 255, and precede the disc, which raises it
    // again.
    if (clip.alpha)
        PanelAlpha(clip, rgba);
    if (clip.bare)
        return rgba;
    Disc(clip, frame, rgba);
    const std::string title = Title(clip.path);
    float size = static_cast<float>(clip.height) * 0.22f;
    // Shrinks the title one unit at a time until it leaves 3 pixels on either side, giving up once
    // the size is 6 or less, even if the title is still too wide.
    while (size > 6.0f && text.Measure(title, size) > static_cast<int>(clip.width) - 6)
        size -= 1.0f;
    const std::uint8_t white[3] = {255, 255, 255};
    const std::uint8_t dark[3] = {20, 20, 30};
    text.Draw(rgba, static_cast<int>(clip.width), static_cast<int>(clip.height), title, 3, 2, size, white);
    const std::string number = std::to_string(frame);
    const float numberSize = std::max(8.0f, static_cast<float>(clip.height) * 0.2f);
    // Placed from its measured width, so the right edge stays 4 pixels from the border as the
    // number gains digits.
    text.Draw(rgba, static_cast<int>(clip.width), static_cast<int>(clip.height), number,
              static_cast<int>(clip.width) - text.Measure(number, numberSize) - 4,
              static_cast<int>(clip.height) - static_cast<int>(numberSize) - 3, numberSize, dark);
    return rgba;
}

std::vector<std::int16_t> ClipFrameAudio(const TClipEntry& clip, std::uint32_t frame, float fps)
{
    // Rounded to whole samples: 25 fps gives 882, 29.97 gives 736. The time below uses this same
    // count, so the wave runs on without a jump between frames.
    const int perFrame = static_cast<int>(std::lround(kAudioRate / double{fps}));
    // The path picks a whole-number pitch from 220 to 659 Hz.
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
