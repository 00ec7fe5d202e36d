// re-fontbake: the game's bitmap fonts and digit sheet, rasterised from the Debian font packages.
//
//   re-fontbake [--face FILE] [--bold FILE] [--cjk FILE] [--stamp FILE] DATA_DIR STRING_BANK...
//
// Writes DATA_DIR/Fonts/SAF88, SAF42, SAF24 (bold) and Arial16 (regular): ".fnt" files in the binary
// format, version 3, with their DDS pages, holding Latin-1, the controller-button glyphs and every
// character of the string banks (UTF-8 sources); Japanese comes from the CJK face. Also writes
// DATA_DIR/Textures/Digits.DDS. The same input gives the same bytes.

#include "tools/fontbake/CharacterSet.h"
#include "tools/fontbake/DigitSheet.h"
#include "tools/fontbake/FontBaker.h"

#include "powder/DigitFontTable.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// What the command line sets, with the default typefaces. An empty stamp means that no stamp file
// is written, and an empty dataDir that no directory has been given yet.
struct TOptions
{
    std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string cjk = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
    std::string stamp;
    std::string dataDir;
    std::vector<std::string> banks;
};

int Usage()
{
    std::fprintf(stderr, "usage: re-fontbake [--face FILE] [--bold FILE] [--cjk FILE] [--stamp FILE] "
                         "DATA_DIR STRING_BANK...\n");
    // Status 2 marks a wrong command line, while Fail gives 1 for an error during the work.
    return 2;
}

// Options may stand before, between or after the other arguments. The first argument that is not a
// known option becomes the data directory and the later ones string banks. A missing directory or
// an option without its value fails, but an empty list of banks is accepted.
bool ParseOptions(int argc, char** argv, TOptions* pOptions)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        std::string* value = nullptr;
        if (arg == "--face")
            value = &pOptions->face;
        else if (arg == "--bold")
            value = &pOptions->bold;
        else if (arg == "--cjk")
            value = &pOptions->cjk;
        else if (arg == "--stamp")
            value = &pOptions->stamp;
        if (value)
        {
            // Steps over the value too, so that it is not taken for a directory or a bank in the
            // next round.
            if (++i >= argc)
                return false;
            *value = argv[i];
        }
        else if (pOptions->dataDir.empty())
        {
            pOptions->dataDir = arg;
        }
        else
        {
            pOptions->banks.push_back(arg);
        }
    }
    return !pOptions->dataDir.empty();
}

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "re-fontbake: %s\n", reason.c_str());
    return 1;
}
} // namespace

// Works in stages and stops at the first failure; files written before it stay on disk.
int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    std::vector<std::uint32_t> characters;
    fontbake::AddBaseCharacters(&characters);
    for (const std::string& bank : options.banks)
    {
        if (!fontbake::AddCharactersOfFile(bank, &characters, &error))
            return Fail(error);
    }
    // The banks repeat each other and the base characters, while BakeFont expects a sorted list
    // without duplicates.
    fontbake::NormaliseCharacters(&characters);

    const std::filesystem::path data = options.dataDir;
    // The order of the faces is the order of preference: the CJK face serves only characters that
    // the first face lacks. Name and size together form the file names, so each pair must be
    // unique.
    const fontbake::TFontSpec fonts[] = {
        {"SAF", 88, {options.bold, options.cjk}},
        {"SAF", 42, {options.bold, options.cjk}},
        {"SAF", 24, {options.bold, options.cjk}},
        {"Arial", 16, {options.face, options.cjk}},
    };
    for (const fontbake::TFontSpec& layout : fonts)
    {
        fontbake::TBakedFont baked;
        if (!fontbake::BakeFont(layout, characters, &baked, &error) ||
            !fontbake::WriteBakedFont(layout, baked, data / "Fonts", &error))
            return Fail(error);
        // A character without a glyph is only a warning; the font is still written without it and
        // the exit status is not affected.
        for (std::uint32_t missing : baked.missing)
            std::fprintf(stderr, "re-fontbake: warning: %s%d has no glyph for U+%04X\n", layout.name.c_str(),
                         layout.size, missing);
    }

    std::vector<std::uint32_t> digits;
    std::vector<std::uint8_t> dds;
    // Each step uses the result of the one before, and the chain ends at the first that fails, so
    // error holds that step's reason.
    if (!fontbake::MakeDigitSheet(options.bold, &digits, &error) ||
        !fontbake::MakeArgbDds(kDigitSheetWidth, kDigitSheetHeight, digits, &dds, &error) ||
        !fontbake::WriteFileBytes(data / "Textures" / "Digits.DDS", dds, &error))
        return Fail(error);

    // Written last and empty, so a run that failed earlier does not touch it and a complete run
    // leaves it newer than the fonts and the sheet.
    if (!options.stamp.empty() && !fontbake::WriteFileBytes(options.stamp, {}, &error))
        return Fail(error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("re-fontbake: %zu characters, 4 fonts and Digits.DDS in %.2f s\n", characters.size(),
                seconds);
    return 0;
}
