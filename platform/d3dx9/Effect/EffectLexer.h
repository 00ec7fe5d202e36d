#pragma once

// Splits the text of an effect file into tokens. Outside GLSL blocks the text holds names,
// numbers, the symbols { } [ ] ; = , < > | - and C comments; a GLSL block is every line between a
// line holding only "%{" and a line holding only "%}", kept as it stands as one token.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace d3dxfx
{

enum class TokenKind
{
    Identifier,
    Number,
    Symbol,
    Glsl, // text: the block's lines; line: the file line of its first line
    End
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
    UINT line = 1;
};

struct SourceError
{
    UINT line = 0;
    std::string message;
};

// The tokens of the text, ending with one End token; false with the first fault.
bool Tokenize(std::string_view text, std::vector<Token>& tokens, SourceError& error);

} // namespace d3dxfx
