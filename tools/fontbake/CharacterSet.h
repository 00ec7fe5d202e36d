#pragma once

// The characters a font must draw: Latin-1, the controller-button glyphs the string banks use, and
// every character of the given UTF-8 text files (the string banks' sources).

#include <cstdint>
#include <string>
#include <vector>

namespace fontbake
{

// Adds the printable characters of a UTF-8 file (controls are left out); false with the reason when
// the file cannot be read or is not UTF-8.
bool AddCharactersOfFile(const std::string& path, std::vector<std::uint32_t>* pCharacters,
                         std::string* pError);
// The printable Latin-1 characters and U+2562 .. U+256D.
void AddBaseCharacters(std::vector<std::uint32_t>* pCharacters);
// Sorts and drops duplicates.
void NormaliseCharacters(std::vector<std::uint32_t>* pCharacters);
// Decodes UTF-8 text; false at the first invalid sequence.
bool DecodeUtf8(const std::string& text, std::vector<std::uint32_t>* pOut);

} // namespace fontbake
