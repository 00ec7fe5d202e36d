/*
 * Both directions use one array whose index is the glyph's distance from kFirstGlyph, so a code
 * added at its end is known to the lookups and the text conversion alike.
 */
#include "coreengine/Localization/ButtonGlyphs.h"

namespace
{

// Brace-code characters in glyph order: the code at index i stands for U+2562 + i.
constexpr char16_t kButtonCodes[] = u"ABXY][><()KS";
constexpr char16_t kFirstGlyph = 0x2562;
// The - 1 leaves out the literal's terminating zero: 12 codes, hence U+2562 .. U+256D.
constexpr int kButtonCount = static_cast<int>(sizeof(kButtonCodes) / sizeof(kButtonCodes[0])) - 1;

} // namespace

char16_t GlyphOfButtonCode(char16_t code)
{
    for (int i = 0; i < kButtonCount; ++i)
    {
        if (kButtonCodes[i] == code)
            return static_cast<char16_t>(kFirstGlyph + i);
    }
    return 0;
}

char16_t ButtonCodeOfGlyph(char16_t glyph)
{
    if (glyph < kFirstGlyph || glyph >= kFirstGlyph + kButtonCount)
        return 0;
    return kButtonCodes[glyph - kFirstGlyph];
}

void AppendWithButtonGlyphs(std::u16string_view text, std::u16string& out)
{
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        // The size test comes before text[i + 2], so an unfinished "{A" at the end is copied as it
        // stands.
        const char16_t glyph = text[i] == u'{' && i + 2 < text.size() && text[i + 2] == u'}'
                                   ? GlyphOfButtonCode(text[i + 1])
                                   : char16_t{0};
        if (glyph != 0)
        {
            out.push_back(glyph);
            i += 3;
        }
        else
        {
            out.push_back(text[i]);
            // Stepping by one lets "{{A}" keep its first brace and still match "{A}" at the next.
            ++i;
        }
    }
}
