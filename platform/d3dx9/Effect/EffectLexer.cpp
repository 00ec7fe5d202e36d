/*
 * Scans effect source once from front to back and appends tokens with their line numbers. The main
 * loop first looks for a GLSL block opener at the start of a line, and otherwise lets Step consume
 * one blank, line break, comment or token. Position, line number and the line-start flag are
 * shared by all the steps, so code that moves past a line break must also count it. The first
 * fault fills the error and ends the scan.
 */
#include "platform/d3dx9/Effect/EffectLexer.h"

#include <cstdio>

namespace d3dxfx
{
namespace
{
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    // The line break is left out because Step must see it to count lines.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view line)
{
    size_t first = 0;
    size_t last = line.size();
    while (first < last && IsBlank(line[first]))
        ++first;
    while (last > first && IsBlank(line[last - 1]))
        --last;
    return line.substr(first, last - first);
}

std::string DescribeByte(char c)
{
    // Made unsigned so bytes from 0x80 up do not turn negative. '@' is shown as "'@'", while a
    // byte outside printable ASCII is shown as "byte 0x80".
    const auto byte = static_cast<unsigned char>(c);
    char text[32];
    if (byte >= 0x21 && byte < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

class Lexer
{
public:
    Lexer(std::string_view text, std::vector<Token>& tokens, SourceError& error)
        : text_(text), tokens_(tokens), error_(error)
    {
    }

    bool Run()
    {
        while (pos_ < text_.size())
        {
            // Tested before Step, which would reject '%' as an unexpected character. The flag
            // survives leading blanks, so an indented "%{" still opens a block.
            if (atLineStart_ && LineIs("%{"))
            {
                if (!ReadGlslBlock())
                    return false;
                continue;
            }
            if (!Step())
                return false;
        }
        tokens_.push_back(Token{TokenKind::End, {}, line_});
        return true;
    }

private:
    // The rest of the line from the current position, without its line break; earlier characters
    // of the line are not included.
    std::string_view CurrentLine() const
    {
        const size_t end = text_.find('\n', pos_);
        return text_.substr(pos_, (end == std::string_view::npos ? text_.size() : end) - pos_);
    }

    bool LineIs(std::string_view marker) const { return Trimmed(CurrentLine()) == marker; }

    // Moves past the current line and its line break.
    void SkipLine()
    {
        pos_ += CurrentLine().size();
        // A last line without a line break ends at the end of the text, and the line count stays
        // put.
        if (pos_ < text_.size())
        {
            ++pos_;
            ++line_;
        }
    }

    bool Fail(UINT line, std::string message)
    {
        error_.line = line;
        error_.message = std::move(message);
        return false;
    }

    bool ReadGlslBlock()
    {
        const UINT openLine = line_;
        SkipLine();
        const size_t start = pos_;
        const UINT firstLine = line_;
        while (pos_ < text_.size())
        {
            if (LineIs("%}"))
            {
                const std::string_view body = text_.substr(start, pos_ - start);
                if (body.find('\0') != std::string_view::npos)
                    return Fail(openLine, "the GLSL block holds a NUL byte");
                tokens_.push_back(Token{TokenKind::Glsl, std::string(body), firstLine});
                SkipLine();
                atLineStart_ = true;
                return true;
            }
            SkipLine();
        }
        // Reported at the opening line, as the scan has reached the end of the text by now.
        return Fail(openLine, "the GLSL block opened here is never closed with a line \"%}\"");
    }

    bool Step()
    {
        const char c = text_[pos_];
        if (c == '\n')
        {
            ++pos_;
            ++line_;
            atLineStart_ = true;
            return true;
        }
        if (IsBlank(c))
        {
            ++pos_;
            return true;
        }
        // Comments clear the flag too, so a "%{" that follows a comment on the same line does not
        // open a block.
        atLineStart_ = false;
        if (text_.compare(pos_, 2, "//") == 0)
        {
            // Stops before the line break, which the next Step counts.
            pos_ += CurrentLine().size();
            return true;
        }
        if (text_.compare(pos_, 2, "/*") == 0)
            return SkipBlockComment();
        if (IsLetter(c))
            return Emit(TokenKind::Identifier, Span([](char x) { return IsLetter(x) || IsDigit(x); }));
        // A leading point needs a digit after it: ".5" is a number, while a lone "." is refused. A
        // minus is a symbol of its own, so "-2" gives two tokens.
        if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])))
            return Emit(TokenKind::Number, NumberSpan());
        if (std::string_view("{}[];=,<>|-").find(c) != std::string_view::npos)
            return Emit(TokenKind::Symbol, 1);
        return Fail(line_, "unexpected " + DescribeByte(c));
    }

    bool SkipBlockComment()
    {
        const UINT startLine = line_;
        const size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos)
            return Fail(startLine, "the comment opened here is never closed");
        // Line breaks inside the comment are counted here because the position jumps over them.
        for (size_t i = pos_; i < end; ++i)
            line_ += text_[i] == '\n' ? 1 : 0;
        pos_ = end + 2;
        return true;
    }

    template <typename Predicate> size_t Span(Predicate keep) const
    {
        size_t end = pos_;
        while (end < text_.size() && keep(text_[end]))
            ++end;
        return end - pos_;
    }

    // A number's characters, exponent signs included; the parser checks the form.
    size_t NumberSpan() const
    {
        size_t end = pos_;
        while (end < text_.size())
        {
            const char x = text_[end];
            // A sign belongs to the number right after an 'e' or 'E', unless the number is
            // hexadecimal, where E is a digit. "1e-3" is one token, but "0x1E-3" splits into
            // "0x1E", "-" and "3".
            const bool exponentSign = (x == '+' || x == '-') && end > pos_ &&
                                      (text_[end - 1] == 'e' || text_[end - 1] == 'E') &&
                                      !(end - pos_ > 1 && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X'));
            if (!(IsLetter(x) || IsDigit(x) || x == '.' || exponentSign))
                break;
            ++end;
        }
        return end - pos_;
    }

    bool Emit(TokenKind kind, size_t length)
    {
        tokens_.push_back(Token{kind, std::string(text_.substr(pos_, length)), line_});
        pos_ += length;
        return true;
    }

    // The lexer borrows the text, the token list and the error, so all three must outlive it.
    std::string_view text_;
    std::vector<Token>& tokens_;
    SourceError& error_;
    size_t pos_ = 0;
    UINT line_ = 1;
    bool atLineStart_ = true;
};
} // namespace

bool Tokenize(std::string_view text, std::vector<Token>& tokens, SourceError& error)
{
    tokens.clear();
    // On failure the list keeps the tokens read before the fault and has no End token.
    return Lexer(text, tokens, error).Run();
}

} // namespace d3dxfx
