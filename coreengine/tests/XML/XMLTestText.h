#pragma once

#include <string>

// Text helpers of the XML tests: documents are written as UTF-8 literals and turned into the byte
// forms the parser reads. (The parser's UTF-16 text goes back to UTF-8 through the engine's own
// XMLTextToUtf8.)
namespace xmltest
{

std::u16string Utf8ToUtf16(const std::string& text);

enum class ByteOrder
{
    Little,
    Big
};

// The document as UTF-16 bytes, with or without byte-order mark.
std::string EncodeUtf16(const std::string& utf8, ByteOrder order, bool withBom);

} // namespace xmltest
