#pragma once

// The token walk of the text model reader. Tokens are separated by commas, spaces, tabs and line
// breaks (the reader's own set: the engine's process-wide delimiters are left alone, since the loader
// thread splits tokens with them at the same time). Braces are ordinary tokens.

#include "coreengine/Templates/String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CTextModelTokens
{
public:
    explicit CTextModelTokens(std::string_view text) : m_Text(text) {}

    // The next token, cut off the front; empty once the text is used up.
    std::string_view Next();
    // The next token as a number ("%d" / "%f"); one that does not convert reads as 0.
    int NextInt();
    float NextFloat();
    // The next token with its quotes taken off.
    String NextUnquoted();
    void Skip(int nTokens);
    // Skips to the brace that closes the block just opened: every '{' in the text goes one deeper,
    // every '}' one back, and the text up to and including the '}' that closes the block goes.
    void SkipBlock();
    bool AtEnd();
    // No more tokens than this are left: a count read from the text never makes more room than that.
    std::int64_t MostTokensLeft() const { return static_cast<std::int64_t>((m_Text.size() - m_nAt) / 2 + 1); }

private:
    void SkipDelimiters();

    std::string_view m_Text;
    std::size_t m_nAt = 0;
};

// A count read from the text, kept within 0 .. the tokens left divided by the tokens each entry takes.
int CapCount(std::int64_t nCount, const CTextModelTokens& tokens, std::int64_t nTokensEach);

// When the token is at least two characters long and both begins and ends with '"', it becomes the
// text between them (1); otherwise it stays (0).
int UnquoteString(String& token);

// Keywords compare without regard to case, like every other comparison of the engine's strings.
bool IsKeyword(std::string_view token, std::string_view keyword);
