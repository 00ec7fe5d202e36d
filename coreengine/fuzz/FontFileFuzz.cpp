// The binary font reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links several targets' bodies to replay their corpora.

#include "coreengine/fuzz/FontFileFuzz.h"

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontLoader.h"
#include "coreengine/Graphics/Font/FontText.h"
#include "coreengine/Templates/MemoryStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "font reader broke a rule: %s\n", rule);
        std::abort();
    }
}

void RequireOnAPage(const TGlyph& glyph, const TBitmapFont& font)
{
    Require(glyph.page >= 0 && glyph.page < static_cast<int>(font.pages.size()), "glyph page");
    Require(glyph.x >= 0 && glyph.y >= 0 && glyph.width >= 0 && glyph.height >= 0, "glyph rectangle");
    Require(glyph.x + glyph.width <= font.pageWidth && glyph.y + glyph.height <= font.pageHeight,
            "glyph inside its page");
}

// The input itself as text in the three encodings: measured, and laid out in a small box.
void UseFont(TBitmapFont& font, const std::uint8_t* data, std::size_t size)
{
    for (int encoding = 0; encoding < 3; ++encoding)
    {
        font.encoding = encoding;
        Require(std::isfinite(MeasureLine(font, data, size)), "finite line width");
        TTextRect box{0.0f, 0.0f, 64.0f, 64.0f};
        Require(LayoutLines(font, box, data, size) >= 0, "line count");
    }
}

} // namespace

int FontFileFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CMemoryStream file;
    if (!file.SetSize(size) || file.Write(data, size) != size)
        return 0;
    file.SetPosition(0);
    TBitmapFont font;
    CFontLoaderBinaryFormat loader(file, &font, String("Data\\Fonts\\Fuzz.fnt"));
    const int loaded = loader.Load();
    Require(loaded == (loader.GetError().empty() ? 1 : 0), "a refusal says why, an acceptance says nothing");
    Require(file.GetSize() == 0, "the loader takes the file's memory");
    if (!loaded)
        return 0;
    Require(font.pageWidth > 0 && font.pageHeight > 0, "page size");
    for (const auto& entry : font.glyphs)
    {
        Require(entry.first >= 0, "glyph id");
        RequireOnAPage(*entry.second, font);
    }
    // A file without a default glyph leaves the empty one, on no page of a font that may have none.
    if (!font.pages.empty())
        RequireOnAPage(font.defaultGlyph, font);
    UseFont(font, data, size);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FontFileFuzzOne(data, size);
}
#endif
