/*
 * Builds a small font in memory, writes it with blank page textures into the test's temporary
 * directory and has the font list load it from there. SetUp fills the shader folder before the
 * base fixture starts, and TearDown deletes the fonts before that fixture ends. AddSmallFont
 * chains the rest: SmallFont's description is serialised, its pages are written, then AddFont is
 * called.
 */
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"

#include "coreengine/Graphics/Font/FontList.h"

#include "SourceDir.h"
#include <filesystem>

namespace font_test
{

fontbake::TBmfFont SmallFont()
{
    fontbake::TBmfFont font;
    font.info.fontSize = 20;
    font.info.faceName = "Small";
    font.common.lineHeight = kSmallLineHeight;
    font.common.base = 16;
    font.common.scaleW = 256;
    font.common.scaleH = 256;
    font.common.pages = 1;
    font.pages = {"Small20_0.png"};
    const auto glyph = [](std::uint32_t id, std::uint16_t x, std::uint16_t y, std::int16_t advance)
    {
        fontbake::TBmfChar c;
        c.id = id;
        c.x = x;
        c.y = y;
        c.width = 8;
        c.height = 12;
        c.xOffset = 1;
        c.yOffset = 2;
        c.xAdvance = advance;
        return c;
    };
    // 'A' is 65, so it lands at (1 * 16 + 2, 4 * 16 + 2) = (18, 66). The last row starts at y 114,
    // which leaves y 226 free for the two glyphs beyond ASCII.
    for (std::uint32_t c = 32; c < 127; ++c)
        font.chars.push_back(glyph(c, static_cast<std::uint16_t>(c % 16 * 16 + 2),
                                   static_cast<std::uint16_t>(c / 16 * 16 + 2),
                                   c == 32 ? kSmallSpaceAdvance : kSmallAdvance));
    font.chars.push_back(glyph(0x3042, 2, 226, kSmallAdvance));
    font.chars.push_back(glyph(0x1F600, 18, 226, kSmallAdvance));
    font.kerning = {{'A', 'V', -2}, {0x3042, 'A', -3}};
    return font;
}

std::u16string Wide(const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

void FontTest::SetUp()
{
    const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
    // copy_file does not create missing parent directories.
    std::filesystem::create_directories(shaders);
    for (const char* effect : {"Font.fx", "BasicTextOverlay.fx", "DivXVideo.fx"})
        std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Shaders" / effect,
                                   shaders / effect);
    RenderTest::SetUp();
}

void FontTest::TearDown()
{
    DeleteAllFonts();
    RenderTest::TearDown();
}

void FontTest::WriteFont(const std::string& fileName, const fontbake::Bytes& bytes)
{
    m_Dir.WriteFile("Data/Fonts/" + fileName, std::string(bytes.begin(), bytes.end()));
}

void FontTest::WriteFont(const std::string& fileName, const fontbake::TBmfFont& font, bool withPages)
{
    WriteFont(fileName, fontbake::WriteBmfFile(font));
    if (!withPages)
        return;
    for (const std::string& page : font.pages)
    {
        // Swaps the three-letter extension: "Small20_0.png" is written as "Small20_0.DDS", while
        // the font file keeps the .png name.
        const std::string dds = page.substr(0, page.size() - 3) + "DDS";
        WriteTexture("Data/Fonts/" + dds, font.common.scaleW, font.common.scaleH, 0xFFFFFFFFu);
    }
}

void FontTest::UseBakedFonts()
{
    // Only Data is created: the link itself becomes Fonts and fails if that folder already exists,
    // so a test cannot call WriteFont first.
    std::filesystem::create_directories(m_Dir.Path() / "Data");
    std::filesystem::create_directory_symlink(std::filesystem::path(RE_BUILT_DATA_DIR) / "Fonts",
                                              m_Dir.Path() / "Data" / "Fonts");
}

int FontTest::AddSmallFont()
{
    WriteFont("Small20.fnt", SmallFont());
    return AddFont("Small", 20, 20, 0.0f);
}

} // namespace font_test
