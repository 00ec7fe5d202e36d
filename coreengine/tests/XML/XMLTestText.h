#pragma once

#include <string>

// Text helpers of the XML tests: documents are written as UTF-8 literals and turned into the byte
// forms the parser reads; the parser's UTF-16 text is turned back into UTF-8 to compare.
namespace xmltest
{

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, int length);

enum class ByteOrder
{
    Little,
    Big
};

// The document as UTF-16 bytes, with or without byte-order mark.
std::string EncodeUtf16(const std::string& utf8, ByteOrder order, bool withBom);

} // namespace xmltest
