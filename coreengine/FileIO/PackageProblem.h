#pragma once

#include <string>

// Why a package file that the reader refused did not open, in words for the player: the system's
// reason when the file cannot be read, "not a regular file", or "not a ZIP package" when it was read
// and refused. Empty when there is no such file, which is no problem: the game then reads its files
// from disk.
std::string WhyPackageDidNotOpen(const char* path);
