#pragma once

// The texture recipe: one texture per line, "name size format pattern arguments...", where name is
// the file's path inside Data/ (folders allowed, no "..", no leading '/'), size is WIDTHxHEIGHT (1 to
// 4096; multiples of 4 for DXT formats), format is one of A8R8G8B8, X8R8G8B8, A8, L8, DXT1, DXT3,
// DXT5, and the pattern and its arguments are those of TexturePatterns.h. Colours are written as
// AARRGGBB in hexadecimal; an argument in double quotes keeps its spaces. Blank lines and lines
// starting with '#' are skipped; a word starting with '#' ends a row (the rest of the line is a
// comment).

#include "platform/d3d9/D3D9Formats.h"

#include <string>
#include <vector>

namespace texgen
{

struct TTextureRow
{
    int nLine = 0;
    std::string sName;
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    std::string sPattern;
    std::vector<std::string> Arguments;
};

// The rows of a recipe; false with "line N: reason" in *pError at the first line that is not a row.
bool ParseRecipe(const std::string& text, std::vector<TTextureRow>* pRows, std::string* pError);

// The format of one of the recipe's format names; false for any other word.
bool ParseTextureFormat(const std::string& text, D3DFORMAT& format);

} // namespace texgen
