#pragma once

#include <string>

// Generated documents for the XML parser benchmark, laid out as the game's own files are.
namespace xmlbench
{

// A level round of about `bytes` bytes: powders of balls, springs and area elements, almost all of it
// attributes (UTF-8, as the writer makes it).
std::string MakeAttributeHeavyLevel(std::size_t bytes);

// A string bank of about `bytes` bytes: elements holding long texts, some of them French and Japanese.
std::string MakeTextHeavyStringBank(std::size_t bytes);

// The same document as UTF-16 little-endian with byte-order mark, as the string banks are stored.
std::string ToUtf16LittleEndian(const std::string& utf8);

} // namespace xmlbench
