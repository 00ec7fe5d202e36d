#pragma once

// One bitmap font baked from typefaces: every character asked for is rasterised (from the first face
// that has it; the controller buttons are drawn), packed onto pages, and described in the binary
// font format with its kerning pairs and a hollow box as the glyph for missing characters (id -1).

#include "tools/fontbake/BmfFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fontbake
{

struct TFontSpec
{
    std::string name;               // "SAF": files "SAF<size>.fnt" and "SAF<size>_<page>.DDS"
    int size = 0;                   // pixels
    std::vector<std::string> faces; // font files, first choice first
};

struct TBakedFont
{
    TBmfFont file;
    int pageSize = 0;
    // One per page: pageSize x pageSize pixels 0xAARRGGBB, white with the coverage in alpha.
    std::vector<std::vector<std::uint32_t>> pages;
    // Characters no face has (left out of the font).
    std::vector<std::uint32_t> missing;
};

// Bakes the characters (sorted, without duplicates) with the smallest page, up to 1024 pixels, that
// holds them all, else several pages of 1024; false with the reason when it cannot be made.
bool BakeFont(const TFontSpec& layout, const std::vector<std::uint32_t>& characters, TBakedFont* pOut,
              std::string* pError);

// Writes "<name><size>.fnt" and its pages as A8R8G8B8 DDS files into the folder.
bool WriteBakedFont(const TFontSpec& layout, const TBakedFont& font, const std::filesystem::path& folder,
                    std::string* pError);

// Writes bytes to a file, making its folder; false with the reason.
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::string* pError);
// The DDS file of 0xAARRGGBB pixels, A8R8G8B8, one level.
bool MakeArgbDds(int width, int height, const std::vector<std::uint32_t>& pixels,
                 std::vector<std::uint8_t>* pFile, std::string* pError);

} // namespace fontbake
