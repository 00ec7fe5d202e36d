#pragma once

#include <string>
#include <string_view>

namespace stringbank
{

// Turns a UTF-8 XML document (with or without byte-order mark) into the bytes of the same document in
// UTF-16 little-endian with a byte-order mark, the form the game's string files take. An encoding
// named in the XML declaration is changed to "UTF-16". Input that is not valid UTF-8 (stray or
// missing continuation bytes, overlong forms, surrogates, values above U+10FFFF) is refused: false,
// with `error` giving the line and byte offset.
bool ConvertXmlToUtf16(std::string_view utf8, std::string& utf16, std::string& error);

} // namespace stringbank
