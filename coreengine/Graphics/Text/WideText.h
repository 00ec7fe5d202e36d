#pragma once

// Bounded wide (UTF-16) text: copies and conversions that never write past their buffer and never
// cut a surrogate pair in two.

#include <cstddef>

// The number of units of a zero-terminated text; 0 for null.
std::size_t WideTextLength(const char16_t* pText);
// How many of the first `count` units of the text can be kept within `limit` units without ending
// on the first half of a surrogate pair.
std::size_t WideTextCut(const char16_t* pText, std::size_t count, std::size_t limit);
// Copies at most capacity - 1 units, cut on a character boundary, and terminates; returns the units
// copied. Nothing for a capacity of 0.
std::size_t CopyWideText(char16_t* pDest, std::size_t capacity, const char16_t* pSource);
// Converts UTF-8 to UTF-16 the same way (invalid bytes become U+FFFD); returns the units written.
std::size_t Utf8ToWideText(char16_t* pDest, std::size_t capacity, const char* pSource);
