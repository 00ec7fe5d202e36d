#pragma once

#include <cstddef>
#include <string_view>

// Writes a trophy text into `out` (room for `capacity` units, the terminator included; at least 1)
// with every "%d" replaced by `value` in decimal and every "%%" by one '%'. The text comes from a
// translated data file, so nothing else in it acts as a format: other '%' sequences are copied as
// they stand. A text too long for the room is cut, never between the halves of a surrogate pair.
void FormatTrophyText(std::u16string_view text, int value, char16_t* out, std::size_t capacity);
