#pragma once

#include <string>
#include <string_view>

// The folder the game runs from, with '/' separators and a trailing '/'. Absolute paths below it are
// looked up in the packages by their part after it. The engine sets it at start-up, before other
// threads run; while it is empty, paths are used as they are given.
void SetBaseFolder(std::string_view folder);
const std::string& GetBaseFolder();

// The path (already normalised) without the base folder in front, compared ignoring case.
std::string_view StripBaseFolder(std::string_view normalizedPath);
