/*
 * Turns recipe text into rows. Each line is first split into words, a name, size, format, pattern
 * and arguments, and only then are the values checked, in a fixed order in which the first failure
 * decides the message. Rows collect in a local vector that replaces the caller's after the last
 * line has passed, so a refused recipe leaves *pRows untouched and sets only *pError.
 */
#include "tools/texgen/TextureRecipe.h"

#include "tools/texgen/TexturePatterns.h"

#include <sstream>

namespace texgen
{
namespace
{
constexpr unsigned kMaxExtent = 4096;

struct TFormatName
{
    const char* pName;
    D3DFORMAT Format;
};

constexpr TFormatName kFormats[] = {
    {"A8R8G8B8", D3DFMT_A8R8G8B8}, {"X8R8G8B8", D3DFMT_X8R8G8B8}, {"A8", D3DFMT_A8},    {"L8", D3DFMT_L8},
    {"DXT1", D3DFMT_DXT1},         {"DXT3", D3DFMT_DXT3},         {"DXT5", D3DFMT_DXT5}};

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool ParseFormat(const std::string& text, D3DFORMAT& format)
{
    for (const TFormatName& entry : kFormats)
    {
        if (text == entry.pName)
        {
            format = entry.Format;
            return true;
        }
    }
    return false;
}

bool ParseExtent(const std::string& text, unsigned& value)
{
    // The limit of four digits keeps std::stoul from throwing or overflowing: "9999" gets through
    // to the range test and fails there, while "04096" is already too long.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<unsigned>(std::stoul(text));
    return value >= 1 && value <= kMaxExtent;
}

bool ParseSize(const std::string& text, unsigned& width, unsigned& height)
{
    const std::size_t x = text.find('x');
    // Splits at the first 'x', so "64x32x1" leaves "32x1" as the height, which is not all digits.
    // The width may already be written when the height fails.
    return x != std::string::npos && ParseExtent(text.substr(0, x), width) &&
           ParseExtent(text.substr(x + 1), height);
}

// A path inside the data folder: relative, with no empty, "." or ".." parts.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
    {
        if (part.empty() || part == "." || part == "..")
            return false;
    }
    // std::getline yields no empty last part for "A/", so the loop misses a trailing slash; "A//B"
    // does give an empty part there.
    return name.back() != '/';
}

// The words after the pattern up to a comment; a quoted argument keeps its spaces. False when a quote
// is not closed on the line.
bool ReadArguments(std::istringstream& words, std::vector<std::string>& arguments)
{
    while (words >> std::ws && words.peek() != std::char_traits<char>::eof())
    {
        std::string argument;
        if (words.peek() == '"')
        {
            // Reaching the closing quote leaves eof unset, while running off the line sets it even
            // though text was read. An empty pair of quotes becomes an empty argument.
            if (!std::getline(words.ignore(1), argument, '"') || words.eof())
                return false;
        }
        else if (!(words >> argument) || argument.front() == '#')
            break;
        arguments.push_back(argument);
    }
    return true;
}

std::string RowError(int line, const std::string& reason)
{
    return "line " + std::to_string(line) + ": " + reason;
}
} // namespace

bool ParseTextureFormat(const std::string& text, D3DFORMAT& format)
{
    return ParseFormat(text, format);
}

bool ParseRecipe(const std::string& text, std::vector<TTextureRow>* pRows, std::string* pError)
{
    std::istringstream lines(text);
    std::string line;
    std::vector<TTextureRow> rows;
    // Skipped lines are counted too, so the number matches the line in the text.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        std::istringstream words(line);
        TTextureRow row;
        row.nLine = number;
        std::string size;
        std::string format;
        if (!(words >> std::ws) || words.peek() == '#' || words.peek() == std::char_traits<char>::eof())
            continue;
        // A name holding spaces is quoted; the line ending before the closing quote leaves the stream
        // at its end.
        const bool quoted = words.peek() == '"';
        // The eof test belongs to the quoted branch alone: an unquoted name that ends the line
        // passes here and fails below for its missing size.
        if (quoted ? !std::getline(words.ignore(1), row.sName, '"') || words.eof() : !(words >> row.sName))
        {
            *pError = RowError(number, "a quoted name needs its closing quote");
            return false;
        }
        if (!(words >> size >> format >> row.sPattern))
        {
            *pError = RowError(number, "a row needs a name, a size, a format and a pattern");
            return false;
        }
        // Later checks use what earlier ones stored: the block check needs the parsed size and
        // format, and refuses 6x4 DXT1 because 6 % 4 is 2.
        std::string reason;
        if (!ReadArguments(words, row.Arguments))
            reason = "a quoted argument needs its closing quote";
        else if (!IsSafeName(row.sName))
            reason = "the name must be a relative path inside Data/";
        else if (!ParseSize(size, row.nWidth, row.nHeight))
            reason = "the size must be WIDTHxHEIGHT, each 1 to 4096";
        else if (!ParseFormat(format, row.Format))
            reason = "unknown format \"" + format + "\"";
        else if (IsBlockFormat(row.Format) && (row.nWidth % 4 || row.nHeight % 4))
            reason = "DXT textures need sizes in multiples of 4";
        else
            CheckPatternArguments(row.sPattern, row.Arguments, &reason);
        // The reason alone carries the verdict, including that of CheckPatternArguments, whose
        // return value is not used.
        if (!reason.empty())
        {
            *pError = RowError(number, reason);
            return false;
        }
        rows.push_back(std::move(row));
    }
    *pRows = std::move(rows);
    return true;
}

} // namespace texgen
