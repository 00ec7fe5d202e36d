/*
 * Splits a label at its bars, finds the largest text height at which the lines fit, and draws them
 * centred over a filled background. Drawing works on a buffer of RGBA bytes, which is packed into
 * 0xAARRGGBB texels at the end. One font object, made on first use, serves both the readability
 * check and the painting. PaintLabel relies on its text having passed IsLabelText.
 */
#include "tools/texgen/TextureLabel.h"

#include "tools/zvdenc/TextRaster.h"

#include <algorithm>
#include <sstream>

namespace texgen
{
namespace
{
constexpr char kLineBreak = '|';
// The margin around the text, a share of the smaller side; the line pitch over the font's height.
constexpr float kMarginShare = 0.06f;
// A line takes 1.25 times its text height, so a quarter of that height is the gap between lines.
constexpr float kLinePitch = 1.25f;

const CTextRaster& LabelFont()
{
    static const CTextRaster font(kSampleArtFont);
    return font;
}

// "A|B" gives "A" and "B". Empty text would give no lines at all, and PaintLabel divides by their
// number.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream parts(text);
    for (std::string line; std::getline(parts, line, kLineBreak);)
        lines.push_back(line);
    return lines;
}

std::uint8_t Channel(std::uint32_t argb, int shift)
{
    return static_cast<std::uint8_t>((argb >> shift) & 0xFFu);
}
} // namespace

bool IsLabelText(const std::string& text)
{
    // A bar at either end or two in a row would make an empty line.
    if (text.empty() || text.front() == kLineBreak || text.back() == kLineBreak ||
        text.find("||") != std::string::npos)
        return false;
    // The cast keeps bytes from 0x80 up, negative where char is signed, from being taken for
    // control characters.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

const char* LabelFontPath()
{
    return kSampleArtFont;
}

bool IsLabelFontReadable()
{
    return LabelFont().IsValid();
}

std::vector<std::uint32_t> PaintLabel(std::uint32_t background, std::uint32_t ink, const std::string& text,
                                      unsigned width, unsigned height)
{
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    // The shifts reorder 0xAARRGGBB into red, green, blue, alpha.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = Channel(background, 16);
        rgba[i + 1] = Channel(background, 8);
        rgba[i + 2] = Channel(background, 0);
        rgba[i + 3] = Channel(background, 24);
    }
    const CTextRaster& font = LabelFont();
    const std::vector<std::string> lines = Lines(text);
    const float margin = kMarginShare * static_cast<float>(std::min(w, h));
    const float room = static_cast<float>(w) - 2.0f * margin;
    // The height alone decides at first: two lines on 512 by 256 leave a margin of 15.36, so
    // 225.28 / 2.5 gives about 90.1 pixels.
    float pixelHeight =
        (static_cast<float>(h) - 2.0f * margin) / (kLinePitch * static_cast<float>(lines.size()));
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, font.Measure(line, pixelHeight));
    // Text width follows its height, so scaling by this ratio brings the widest line down to the
    // room: a line twice too wide halves the height of all lines.
    if (widest > 0 && static_cast<float>(widest) > room)
        pixelHeight *= room / static_cast<float>(widest);
    // Taken after any shrinking, so that the block is centred at its final size.
    const float pitch = kLinePitch * pixelHeight;
    const float blockTop = (static_cast<float>(h) - pitch * static_cast<float>(lines.size())) / 2.0f;
    const std::uint8_t colour[3] = {Channel(ink, 16), Channel(ink, 8), Channel(ink, 0)};
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const int x = (w - font.Measure(lines[i], pixelHeight)) / 2;
        // Half of the gap goes above each line, which keeps the text in the middle of its own
        // strip.
        const auto y =
            static_cast<int>(blockTop + pitch * static_cast<float>(i) + (pitch - pixelHeight) / 2.0f);
        font.Draw(rgba, w, h, lines[i], x, y, pixelHeight, colour);
    }
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < texels.size(); ++i)
    {
        const std::uint8_t* p = &rgba[i * 4];
        // Ink is opaque where it covers the background.
        texels[i] =
            (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return texels;
}

} // namespace texgen
