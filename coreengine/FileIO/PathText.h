#pragma once

#include <string>
#include <string_view>

// Engine paths accept both '\\' and '/' and compare names without regard to ASCII case, on disk and
// in packages alike. These helpers hold those two rules in one place.

// Copies a path turning every '\\' into '/'.
std::string NormalizePath(std::string_view path);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// <0, 0 or >0 like strcmp, comparing lower-cased ASCII bytes.
int CompareNoCase(std::string_view a, std::string_view b);

// Orders names case-insensitively; transparent so maps can be searched with a string_view.
struct NoCaseLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};
