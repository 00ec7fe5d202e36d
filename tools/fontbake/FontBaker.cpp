/*
 * Turns a list of characters and a font specification into pixel pages with a matching glyph
 * table, and writes both to disk. BakeFont rasterises every glyph before packing, because the page
 * size depends on all of them, and only then draws them and records their metrics. The glyph list
 * and the pack items run in parallel: the same index means the same glyph throughout.
 * WriteBakedFont comes afterwards and needs the same specification, since the page names stored
 * while baking and the name of the .fnt file both derive from it.
 */
#include "tools/fontbake/FontBaker.h"

#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "tools/fontbake/GlyphArt.h"
#include "tools/fontbake/GlyphPacker.h"
#include "tools/fontbake/GlyphRaster.h"

#include <fstream>
#include <memory>

namespace fontbake
{
namespace
{
constexpr std::uint32_t kFirstButton = 0x2562;
constexpr std::uint32_t kLastButton = 0x256D;
// The value -1 in an unsigned field. It lies above every Unicode code point, so it cannot clash
// with a real character.
constexpr std::uint32_t kMissingGlyphId = 0xFFFFFFFFu;
constexpr int kLargestPage = 1024;

struct TBakedGlyph
{
    std::uint32_t id;
    TGlyphBitmap bitmap;
};

// Puts the box for missing characters first, then the glyphs in the order of the list. Each
// character ends up in either pGlyphs or pMissing, so a gap in the faces does not stop the bake.
bool RasteriseAll(const TFontSpec& layout, const std::vector<std::uint32_t>& characters,
                  const std::vector<std::unique_ptr<CGlyphRasterizer>>& faces,
                  std::vector<TBakedGlyph>* pGlyphs, std::vector<std::uint32_t>* pMissing)
{
    const CGlyphRasterizer& primary = *faces.front();
    pGlyphs->push_back({kMissingGlyphId, MakeMissingGlyphBox(primary, layout.size)});
    for (std::uint32_t c : characters)
    {
        TGlyphBitmap bitmap;
        bool made = false;
        // Buttons are drawn rather than looked up. If no button belongs to the code point, made
        // stays false and the faces get their turn below.
        if (c >= kFirstButton && c <= kLastButton)
            made = MakeButtonGlyph(primary, c, &bitmap);
        for (std::size_t f = 0; !made && f < faces.size(); ++f)
            made = faces[f]->HasGlyph(c) && faces[f]->Render(c, &bitmap);
        if (made)
            pGlyphs->push_back({c, std::move(bitmap)});
        else
            pMissing->push_back(c);
    }
    return true;
}

// Tries 64, 128 and so on up to 1024 and takes the first size that holds everything on one page;
// several pages are accepted only at 1024. Returns 0 when a glyph is too large even for that. Each
// attempt overwrites the positions in items, so on success they belong to the returned size.
int ChoosePageSize(std::vector<TPackItem>& items, int* pPages)
{
    for (int size = 64; size <= kLargestPage; size *= 2)
    {
        *pPages = PackGlyphs(items, size);
        if (*pPages == 1 || (*pPages > 1 && size == kLargestPage))
            return size;
    }
    return 0;
}

void DrawGlyph(const TGlyphBitmap& bitmap, const TPackItem& place, int pageSize,
               std::vector<std::uint32_t>& page)
{
    for (int y = 0; y < bitmap.height; ++y)
    {
        for (int x = 0; x < bitmap.width; ++x)
        {
            const std::uint32_t alpha = bitmap.coverage[static_cast<std::size_t>(y * bitmap.width + x)];
            // The colour is white whatever the coverage, which goes into alpha alone: coverage
            // 0x80 gives 0x80FFFFFF.
            page[static_cast<std::size_t>((place.y + y) * pageSize + place.x + x)] =
                (alpha << 24) | 0x00FFFFFFu;
        }
    }
}

// Collects the non-zero pairs within the first face; characters it lacks come from another face or
// are drawn, and have no kerning in it. Limiting the first character to Latin-1 keeps the number
// of pairs down when the list holds many CJK characters. That limit also excludes the box for
// missing characters as first glyph, while the inner loop needs its own test for it.
void AddKerning(const CGlyphRasterizer& primary, const std::vector<TBakedGlyph>& glyphs, TBmfFont& file)
{
    for (const TBakedGlyph& first : glyphs)
    {
        if (first.id > 255 || !primary.HasGlyph(first.id))
            continue;
        for (const TBakedGlyph& second : glyphs)
        {
            if (second.id == kMissingGlyphId || !primary.HasGlyph(second.id))
                continue;
            const int amount = primary.Kerning(first.id, second.id);
            if (amount != 0)
                file.kerning.push_back({first.id, second.id, static_cast<std::int16_t>(amount)});
        }
    }
}
} // namespace

// Expects a fresh pOut, because the missing characters, page names, glyph records and kerning
// pairs are appended. After a failure it may be partly filled.
bool BakeFont(const TFontSpec& layout, const std::vector<std::uint32_t>& characters, TBakedFont* pOut,
              std::string* pError)
{
    std::vector<std::unique_ptr<CGlyphRasterizer>> faces;
    for (const std::string& path : layout.faces)
    {
        faces.push_back(std::make_unique<CGlyphRasterizer>(path, layout.size));
        if (!faces.back()->Ok())
        {
            *pError = faces.back()->Error();
            return false;
        }
    }
    if (faces.empty())
    {
        *pError = "no typeface for " + layout.name;
        return false;
    }
    const CGlyphRasterizer& primary = *faces.front();
    std::vector<TBakedGlyph> glyphs;
    RasteriseAll(layout, characters, faces, &glyphs, &pOut->missing);

    std::vector<TPackItem> items;
    // Glyphs without pixels, such as a space, go in as well: they take no room on a page but still
    // need a record for their advance.
    for (const TBakedGlyph& glyph : glyphs)
        items.push_back({glyph.bitmap.width, glyph.bitmap.height});
    int pageCount = 0;
    const int pageSize = ChoosePageSize(items, &pageCount);
    // A glyph record stores its page in one byte, hence the limit on the number of pages.
    if (pageSize == 0 || pageCount == 0 || pageCount > 255)
    {
        *pError = layout.name + ": the glyphs do not fit on pages";
        return false;
    }
    pOut->pageSize = pageSize;
    pOut->pages.assign(static_cast<std::size_t>(pageCount),
                       std::vector<std::uint32_t>(static_cast<std::size_t>(pageSize) * pageSize, 0u));

    TBmfFont& file = pOut->file;
    const int base = primary.Ascender();
    file.info.fontSize = static_cast<std::int16_t>(layout.size);
    file.info.bitField = 0x80; // unicode
    file.info.faceName = layout.name;
    file.info.padding[0] = file.info.padding[1] = file.info.padding[2] = file.info.padding[3] = 0;
    // Matches the gap PackGlyphs leaves between neighbours, one border for each of the two glyphs.
    file.info.spacing[0] = file.info.spacing[1] = static_cast<std::uint8_t>(2 * kGlyphBorder);
    file.common.lineHeight = static_cast<std::uint16_t>(primary.LineHeight());
    file.common.base = static_cast<std::uint16_t>(base);
    file.common.scaleW = static_cast<std::uint16_t>(pageSize);
    file.common.scaleH = static_cast<std::uint16_t>(pageSize);
    file.common.pages = static_cast<std::uint16_t>(pageCount);
    // Gives names such as "SAF88_0.DDS"; WriteBakedFont later saves the pages under these same
    // names.
    for (int page = 0; page < pageCount; ++page)
        file.pages.push_back(layout.name + std::to_string(layout.size) + "_" + std::to_string(page) + ".DDS");
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        const TGlyphBitmap& bitmap = glyphs[i].bitmap;
        DrawGlyph(bitmap, items[i], pageSize, pOut->pages[static_cast<std::size_t>(items[i].page)]);
        TBmfChar c;
        c.id = glyphs[i].id;
        c.x = static_cast<std::uint16_t>(items[i].x);
        c.y = static_cast<std::uint16_t>(items[i].y);
        c.width = static_cast<std::uint16_t>(bitmap.width);
        c.height = static_cast<std::uint16_t>(bitmap.height);
        c.xOffset = static_cast<std::int16_t>(bitmap.left);
        // The bitmap's top is measured upwards from the baseline, the file's offset downwards from
        // the top of the line. With a base of 38 and a top of 30 the glyph starts 8 pixels down.
        c.yOffset = static_cast<std::int16_t>(base - bitmap.top);
        c.xAdvance = static_cast<std::int16_t>(bitmap.advance);
        c.page = static_cast<std::uint8_t>(items[i].page);
        file.chars.push_back(c);
    }
    AddKerning(primary, glyphs, file);
    return true;
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::string* pError)
{
    std::error_code error;
    // The error is not looked at here: if the folder cannot be used, opening the file fails and
    // the stream test below reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test after it covers a failed open, a failed
    // write and a disk that fills up at the last moment.
    out.close();
    if (!out)
    {
        *pError = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Each step runs only if the status is still good, so the message returned is that of the first
// failure.
bool MakeArgbDds(int width, int height, const std::vector<std::uint32_t>& pixels,
                 std::vector<std::uint8_t>* pFile, std::string* pError)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = static_cast<UINT>(width);
    shape.height = static_cast<UINT>(height);
    d3dxtex::TextureImage image;
    d3dxtex::CodecStatus status = d3dxtex::CreateTextureImage(shape, image);
    if (status.Ok())
        status = d3dxtex::LevelFromArgb(D3DFMT_A8R8G8B8, pixels, image.levels[0]);
    if (status.Ok())
        status = d3dxtex::WriteDds(image, *pFile);
    if (!status.Ok())
        *pError = status.message;
    return status.Ok();
}

// The .fnt file goes first, then the pages one by one; a failure leaves the files already written
// in place.
bool WriteBakedFont(const TFontSpec& layout, const TBakedFont& font, const std::filesystem::path& folder,
                    std::string* pError)
{
    const std::string stem = layout.name + std::to_string(layout.size);
    if (!WriteFileBytes(folder / (stem + ".fnt"), WriteBmfFile(font.file), pError))
        return false;
    for (std::size_t page = 0; page < font.pages.size(); ++page)
    {
        std::vector<std::uint8_t> dds;
        if (!MakeArgbDds(font.pageSize, font.pageSize, font.pages[page], &dds, pError) ||
            !WriteFileBytes(folder / font.file.pages[page], dds, pError))
            return false;
    }
    return true;
}

} // namespace fontbake
