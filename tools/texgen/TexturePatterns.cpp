/*
 * Keeps a table of pattern names with the kinds of argument each takes, checks recipe arguments
 * against it, and paints patterns as 0xAARRGGBB texels, top row first. CheckPatternArguments must
 * accept a pattern before PaintPattern gets it: painting indexes and converts the arguments
 * without checks, and a name it does not recognise is painted as a grid. Apart from the label,
 * which has its own painter, each pattern is a function from texel position to colour that Paint
 * calls for the whole picture.
 */
#include "tools/texgen/TexturePatterns.h"

#include "tools/texgen/TextureLabel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace texgen
{
namespace
{
// CheckPatternArguments picks a test for each kind and treats Direction as the remaining case, so
// a new kind needs its own branch there.
enum class TArgument
{
    Colour,
    Count,
    Direction,
    Text
};

struct TPattern
{
    const char* pName;
    std::vector<TArgument> Arguments;
};

// PaintPattern reads arguments by the positions given here, so the two must change together. A
// pattern added only here would pass the check and come out as a grid.
const std::vector<TPattern>& Patterns()
{
    static const std::vector<TPattern> patterns = {
        {"solid", {TArgument::Colour}},
        {"checker", {TArgument::Colour, TArgument::Colour, TArgument::Count}},
        {"radial", {TArgument::Colour, TArgument::Colour}},
        {"gradient", {TArgument::Colour, TArgument::Colour, TArgument::Direction}},
        {"grid", {TArgument::Colour, TArgument::Colour, TArgument::Count}},
        {"frame", {TArgument::Colour, TArgument::Colour, TArgument::Count}},
        {"stripes", {TArgument::Colour, TArgument::Colour, TArgument::Colour, TArgument::Direction}},
        {"label", {TArgument::Colour, TArgument::Colour, TArgument::Text}},
    };
    return patterns;
}

// Eight hex digits, alpha first, fill exactly 32 bits, so Colour can convert them without overflow
// or an exception. "FF0000" is refused for lacking alpha.
bool IsColour(const std::string& text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The digit and length tests come before std::stoul, so it cannot throw; the range is 1 to 9999.
// Zero is refused because cell sizes and spacings are used as divisors.
bool IsCount(const std::string& text)
{
    return !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos &&
           std::stoul(text) >= 1;
}

std::uint32_t Colour(const std::string& text)
{
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// Each channel of a and b mixed by t (0 gives a, 1 gives b).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    // Works on the four bytes separately, alpha included, and expects t from 0 to 1. Mixing 00 and
    // FF at 0.5 gives 127.5, which rounds to 128.
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float from = static_cast<float>((a >> shift) & 0xFFu);
        const float to = static_cast<float>((b >> shift) & 0xFFu);
        const auto channel = static_cast<std::uint32_t>(std::lround(from + (to - from) * t));
        mixed |= std::min(channel, 255u) << shift;
    }
    return mixed;
}

// Calls texel once per position, row by row, and finishes before returning, so the callers'
// lambdas may capture their locals by reference.
std::vector<std::uint32_t> Paint(unsigned width, unsigned height,
                                 const std::function<std::uint32_t(unsigned, unsigned)>& texel)
{
    std::vector<std::uint32_t> texels;
    texels.reserve(static_cast<std::size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
            texels.push_back(texel(x, y));
    }
    return texels;
}
} // namespace

bool CheckPatternArguments(const std::string& pattern, const std::vector<std::string>& arguments,
                           std::string* pReason)
{
    const auto found = std::find_if(Patterns().begin(), Patterns().end(),
                                    [&](const TPattern& candidate) { return pattern == candidate.pName; });
    if (found == Patterns().end())
    {
        *pReason = "unknown pattern \"" + pattern + "\"";
        return false;
    }
    // The loop below indexes both lists together, so their lengths must agree first.
    if (arguments.size() != found->Arguments.size())
    {
        *pReason = "\"" + pattern + "\" takes " + std::to_string(found->Arguments.size()) + " arguments";
        return false;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& text = arguments[i];
        const TArgument kind = found->Arguments[i];
        const bool fits = kind == TArgument::Colour  ? IsColour(text)
                          : kind == TArgument::Count ? IsCount(text)
                          : kind == TArgument::Text  ? IsLabelText(text)
                                                     : text == "vertical" || text == "horizontal";
        // Stops at the first bad argument; its position is reported counting from 1.
        if (!fits)
        {
            *pReason = "argument " + std::to_string(i + 1) + " of \"" + pattern + "\" is not valid: " + text;
            return false;
        }
    }
    // Asked only for labels, so a recipe without them does not need the font.
    if (pattern == "label" && !IsLabelFontReadable())
    {
        *pReason = std::string("\"label\" needs the font ") + LabelFontPath();
        return false;
    }
    return true;
}

std::vector<std::uint32_t> PaintPattern(const std::string& pattern, const std::vector<std::string>& arguments,
                                        unsigned width, unsigned height)
{
    if (pattern == "solid")
    {
        const std::uint32_t colour = Colour(arguments[0]);
        return Paint(width, height, [&](unsigned, unsigned) { return colour; });
    }
    if (pattern == "checker")
    {
        const std::uint32_t first = Colour(arguments[0]);
        const std::uint32_t second = Colour(arguments[1]);
        // At least 1 after the check. With cells of 8, texel (9, 3) lies in cell 1 + 0, odd, and
        // takes the second colour; (9, 9) gives 1 + 1 and takes the first.
        const unsigned cell = static_cast<unsigned>(std::stoul(arguments[2]));
        return Paint(width, height,
                     [&](unsigned x, unsigned y) { return (x / cell + y / cell) % 2 ? second : first; });
    }
    if (pattern == "radial")
    {
        const std::uint32_t centre = Colour(arguments[0]);
        const std::uint32_t edge = Colour(arguments[1]);
        // Offsets are measured from texel centres and divided by half the side, so distance 1 is
        // reached at the middle of each side and the shape is an ellipse when the picture is not
        // square. On a width of 4, column 0 gives (0.5 - 2) / 2 = -0.75. Corners lie beyond 1 and
        // are held at the edge colour.
        const float cx = static_cast<float>(width) * 0.5f;
        const float cy = static_cast<float>(height) * 0.5f;
        return Paint(width, height,
                     [&](unsigned x, unsigned y)
                     {
                         const float dx = (static_cast<float>(x) + 0.5f - cx) / cx;
                         const float dy = (static_cast<float>(y) + 0.5f - cy) / cy;
                         return Mix(centre, edge, std::min(1.0f, std::sqrt(dx * dx + dy * dy)));
                     });
    }
    if (pattern == "gradient")
    {
        const std::uint32_t first = Colour(arguments[0]);
        const std::uint32_t last = Colour(arguments[1]);
        const bool vertical = arguments[2] == "vertical";
        // One less than the side, so that the last row or column gets exactly the last colour:
        // four texels mix at 0, 1/3, 2/3 and 1. The lower limit of 1 avoids dividing by zero on a
        // single texel.
        const float span = static_cast<float>(std::max(1u, (vertical ? height : width) - 1));
        return Paint(width, height,
                     [&](unsigned x, unsigned y)
                     { return Mix(first, last, static_cast<float>(vertical ? y : x) / span); });
    }
    if (pattern == "stripes")
    {
        const std::uint32_t bands[3] = {Colour(arguments[0]), Colour(arguments[1]), Colour(arguments[2])};
        // Vertical here means upright bands side by side, chosen by x, while a vertical gradient
        // changes with y.
        const bool vertical = arguments[3] == "vertical";
        // Multiplying before the integer division keeps the index at 0 to 2, since x is below
        // width. A width of 8 splits into columns 0-2, 3-5 and 6-7.
        return Paint(width, height,
                     [&](unsigned x, unsigned y)
                     { return bands[vertical ? x * 3 / width : y * 3 / height]; });
    }
    if (pattern == "label")
        return PaintLabel(Colour(arguments[0]), Colour(arguments[1]), arguments[2], width, height);
    if (pattern == "frame")
    {
        const std::uint32_t border = Colour(arguments[0]);
        const std::uint32_t hole = Colour(arguments[1]);
        const unsigned thickness = static_cast<unsigned>(std::stoul(arguments[2]));
        return Paint(width, height,
                     [&](unsigned x, unsigned y)
                     {
                         // Adding the thickness to x avoids width - thickness, which would wrap
                         // round when the border is wider than the picture; such a border simply
                         // covers everything. With width 16 and thickness 2, columns 14 and 15
                         // form the right side.
                         const bool edge = x < thickness || y < thickness || x + thickness >= width ||
                                           y + thickness >= height;
                         return edge ? border : hole;
                     });
    }
    // grid
    const std::uint32_t background = Colour(arguments[0]);
    const std::uint32_t line = Colour(arguments[1]);
    // At least 1 after the check, so the remainders below are defined; a spacing of 1 makes every
    // texel a line.
    const unsigned spacing = static_cast<unsigned>(std::stoul(arguments[2]));
    // Lines start at row and column 0 and are one texel thick: 16 texels at spacing 8 have them at
    // 0 and 8, with none closing the far side.
    return Paint(width, height,
                 [&](unsigned x, unsigned y)
                 { return x % spacing == 0 || y % spacing == 0 ? line : background; });
}

} // namespace texgen
