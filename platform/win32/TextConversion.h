#pragma once

// UTF-8 <-> wide text for the platform's text interfaces (wchar_t is UTF-32 here). Malformed UTF-8
// bytes become U+FFFD; wide values that are not Unicode scalar values become U+FFFD.

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
