#pragma once

// Font file readers. A loader takes over the memory of a whole font file and fills a bitmap font
// from it; the file is outside data, so every count, index and size in it is checked before use and
// a file that breaks a rule is refused as a whole (the reason is logged and kept).

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct TBitmapFont;

class CFontLoader
{
public:
    // Takes the file's memory (the stream is left empty), the font to fill and the file's path.
    CFontLoader(CMemoryStream& file, TBitmapFont* pFont, const String& path);
    // Frees the file's memory.
    virtual ~CFontLoader();
    CFontLoader(const CFontLoader&) = delete;
    CFontLoader& operator=(const CFontLoader&) = delete;

    // 1 when the whole file was read into the font; 0 when it was refused (GetError says why).
    virtual int Load() = 0;

    const std::string& GetError() const { return m_Error; }

protected:
    // Keeps the first reason and returns 0.
    int Refuse(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    CMemoryStream m_File;
    TBitmapFont* m_pFont;
    String m_sPath;
    std::string m_Error;
};

// The binary font format, version 3: "BMF", the version byte, then blocks of a type byte, a 32-bit
// little-endian size and that many bytes. Blocks 1 (info, not used), 2 (common), 3 (page names),
// 4 (20-byte glyph records) and 5 (10-byte kerning pairs) are read; any other type refuses the file.
class CFontLoaderBinaryFormat : public CFontLoader
{
public:
    using CFontLoader::CFontLoader;

    // Also loads the page textures named by the file from the font file's folder, when a graphics
    // device exists.
    int Load() override;

private:
    int ReadCommon(const std::uint8_t* pBlock, std::size_t size);
    int ReadPages(const std::uint8_t* pBlock, std::size_t size);
    int ReadGlyphs(const std::uint8_t* pBlock, std::size_t size);
    int ReadKerning(const std::uint8_t* pBlock, std::size_t size);
    // Rules that need the whole file: a common block, and every glyph on a page inside it.
    int CheckComplete();
    // The page's texture path: the font file's folder with '\\' separators, the page file name, and
    // "DDS" in place of its last three characters.
    String PagePath(const char* pageName, std::size_t nameLength) const;

    int m_bHasCommon = 0;
    int m_bHasDefaultGlyph = 0;
    std::size_t m_nPageNames = 0;
};

// Loads a font file ("BMF" checked first) into the font; 1 on success, 0 with the reason logged.
int LoadBitmapFontFile(const String& path, TBitmapFont* pFont);
