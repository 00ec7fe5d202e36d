/*
 * Reads a binary font file into a bitmap font and loads the page textures it names.
 * LoadBitmapFontFile brings the file into memory and hands it to a loader, whose Load walks the
 * blocks and passes them to a reader by type. The common block sets the page size and the length
 * of the page list, so it has to come before the page names; glyphs may come earlier, as they are
 * checked against the pages only after the last block. A broken rule ends the load with 0, which
 * travels up through the readers, and the first reason is logged at the end.
 */
#include "coreengine/Graphics/Font/FontLoader.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
enum EFontBlock : std::uint8_t
{
    kBlockInfo = 1,
    kBlockCommon = 2,
    kBlockPages = 3,
    kBlockChars = 4,
    kBlockKerning = 5,
};

constexpr std::size_t kCommonFieldBytes = 10; // lineHeight, base, scaleW, scaleH, pages
constexpr std::size_t kCharRecordBytes = 20;
constexpr std::size_t kKerningRecordBytes = 10;
constexpr std::size_t kMinPageNameLength = 3;
constexpr std::uint8_t kVersion = 3;

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int16_t ReadI16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(ReadU16(p));
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // The bytes are widened before the shift, as a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool GlyphInsidePage(const TGlyph& glyph, const TBitmapFont& font)
{
    // The sums are made in int, so two 16-bit values cannot overflow. On a page 256 wide, x 250
    // with width 6 just fits (256), width 7 does not.
    return glyph.x >= 0 && glyph.y >= 0 && glyph.width >= 0 && glyph.height >= 0 &&
           glyph.x + glyph.width <= font.pageWidth && glyph.y + glyph.height <= font.pageHeight;
}
} // namespace

CFontLoader::CFontLoader(CMemoryStream& file, TBitmapFont* pFont, const String& path)
    : m_File(std::move(file)), m_pFont(pFont), m_sPath(path)
{
}

CFontLoader::~CFontLoader()
{
    m_File.Free();
}

int CFontLoader::Refuse(const char* fmt, ...)
{
    if (m_Error.empty())
    {
        char message[256];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(message, sizeof(message), fmt, args);
        va_end(args);
        m_Error = message;
    }
    return 0;
}

int CFontLoaderBinaryFormat::Load()
{
    std::uint8_t header[4] = {};
    if (m_File.Read(header, 4) != 4 || std::memcmp(header, "BMF", 3) != 0)
        return Refuse("not a binary font file");
    if (header[3] != kVersion)
        return Refuse("version %u instead of 3", header[3]);
    for (;;)
    {
        std::uint8_t type = 0;
        if (m_File.Read(&type, 1) == 0)
            break;
        std::uint8_t sizeBytes[4] = {};
        if (m_File.Read(sizeBytes, 4) != 4)
            return Refuse("block %u: its size is cut off", type);
        const std::uint32_t size = ReadU32(sizeBytes);
        const std::size_t position = m_File.GetPosition();
        // Comparing with the bytes left, instead of adding size to the position, cannot wrap
        // around; after it the block readers may rely on size bytes being there.
        if (size > m_File.GetSize() - position)
            return Refuse("block %u: %u bytes, only %zu left", type, size, m_File.GetSize() - position);
        const std::uint8_t* block = m_File.GetData() + position;
        // The position moves past the block before it is read, so an ignored info block or extra
        // bytes after the ten used of a common block do not shift the next block.
        m_File.SetPosition(position + size);
        int ok = 1;
        switch (type)
        {
        case kBlockInfo:
            break;
        case kBlockCommon:
            ok = ReadCommon(block, size);
            break;
        case kBlockPages:
            ok = ReadPages(block, size);
            break;
        case kBlockChars:
            ok = ReadGlyphs(block, size);
            break;
        case kBlockKerning:
            ok = ReadKerning(block, size);
            break;
        default:
            return Refuse("unknown block type %u", type);
        }
        if (!ok)
            return 0;
    }
    return CheckComplete();
}

int CFontLoaderBinaryFormat::ReadCommon(const std::uint8_t* pBlock, std::size_t size)
{
    // A second block would replace the page list and lose the texture references already in it.
    if (m_bHasCommon)
        return Refuse("a second common block");
    if (size < kCommonFieldBytes)
        return Refuse("common block of %zu bytes", size);
    const std::int16_t lineHeight = ReadI16(pBlock);
    const std::int16_t pageWidth = ReadI16(pBlock + 4);
    const std::int16_t pageHeight = ReadI16(pBlock + 6);
    const std::uint16_t pageCount = ReadU16(pBlock + 8);
    if (pageWidth <= 0 || pageHeight <= 0)
        return Refuse("page size %d x %d", pageWidth, pageHeight);
    if (lineHeight < 0)
        return Refuse("line height %d", lineHeight);
    m_bHasCommon = 1;
    m_pFont->lineHeight = lineHeight;
    m_pFont->base = 0;
    m_pFont->pageWidth = pageWidth;
    m_pFont->pageHeight = pageHeight;
    m_pFont->pages.assign(pageCount, nullptr);
    return 1;
}

int CFontLoaderBinaryFormat::ReadPages(const std::uint8_t* pBlock, std::size_t size)
{
    std::size_t at = 0;
    while (at < size)
    {
        const auto* name = reinterpret_cast<const char*>(pBlock + at);
        const void* end = std::memchr(name, 0, size - at);
        if (!end)
            return Refuse("page name %zu is not terminated", m_nPageNames);
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - name);
        // Before a common block the list is empty, so even the first name is refused here.
        if (m_nPageNames >= m_pFont->pages.size())
            return Refuse("page name %zu beyond the %zu pages of the common block", m_nPageNames,
                          m_pFont->pages.size());
        // PagePath overwrites the last three characters, so a shorter name would make it write
        // into the folder part.
        if (length < kMinPageNameLength)
            return Refuse("page name %zu has %zu characters", m_nPageNames, length);
        if (std::memchr(name, '/', length) || std::memchr(name, '\\', length) ||
            std::memchr(name, ':', length))
            return Refuse("page name %zu names a folder", m_nPageNames);
        CGraphicsDevice* device = GetGraphicsDevice();
        if (device)
        {
            CTextureHandle* page = nullptr;
            // The result is not a condition for the font: a page whose texture is not delivered
            // stays null and the name still counts, so later names keep their index.
            device->LoadTexture(PagePath(name, length), &page, 0, D3DFMT_UNKNOWN);
            m_pFont->pages[m_nPageNames] = page;
        }
        ++m_nPageNames;
        at += length + 1;
    }
    return 1;
}

int CFontLoaderBinaryFormat::ReadGlyphs(const std::uint8_t* pBlock, std::size_t size)
{
    if (size % kCharRecordBytes != 0)
        return Refuse("glyph block of %zu bytes is not whole records", size);
    for (std::size_t at = 0; at < size; at += kCharRecordBytes)
    {
        const std::uint8_t* record = pBlock + at;
        // Read as signed, so that 0xFFFFFFFF becomes -1, the id of the default glyph. Other
        // negative ids are passed over without refusing the file.
        const auto id = static_cast<std::int32_t>(ReadU32(record));
        // Starts with no kerning: a repeated id replaces the earlier glyph together with pairs
        // already attached to it.
        TGlyph glyph;
        glyph.x = ReadI16(record + 4);
        glyph.y = ReadI16(record + 6);
        glyph.width = ReadI16(record + 8);
        glyph.height = ReadI16(record + 10);
        glyph.xOffset = ReadI16(record + 12);
        glyph.yOffset = ReadI16(record + 14);
        glyph.xAdvance = ReadI16(record + 16);
        glyph.page = record[18];
        if (id == -1)
        {
            m_pFont->defaultGlyph = glyph;
            m_bHasDefaultGlyph = 1;
        }
        else if (id >= 0)
            m_pFont->AddGlyph(id, glyph);
    }
    return 1;
}

int CFontLoaderBinaryFormat::ReadKerning(const std::uint8_t* pBlock, std::size_t size)
{
    if (size % kKerningRecordBytes != 0)
        return Refuse("kerning block of %zu bytes is not whole records", size);
    for (std::size_t at = 0; at < size; at += kKerningRecordBytes)
    {
        const std::uint32_t first = ReadU32(pBlock + at);
        const std::uint32_t second = ReadU32(pBlock + at + 4);
        if (first > 255)
            continue;
        // Pairs sit on the glyph they start from, so those read before their glyph are dropped.
        TGlyph* glyph = m_pFont->FindGlyph(static_cast<int>(first));
        if (glyph)
            glyph->kerning.push_back(
                TKerningPair{static_cast<std::int32_t>(second), ReadI16(pBlock + at + 8)});
    }
    return 1;
}

int CFontLoaderBinaryFormat::CheckComplete()
{
    if (!m_bHasCommon)
        return Refuse("no common block");
    const int pageCount = static_cast<int>(m_pFont->pages.size());
    const auto check = [&](int id, const TGlyph& glyph)
    {
        // Page numbers start at 0, so with 2 pages the numbers 0 and 1 pass; with no pages no
        // glyph passes.
        if (glyph.page >= pageCount)
            return Refuse("glyph %d on page %d of %d", id, glyph.page, pageCount);
        if (!GlyphInsidePage(glyph, *m_pFont))
            return Refuse("glyph %d lies outside its page", id);
        return 1;
    };
    for (const auto& entry : m_pFont->glyphs)
    {
        if (!check(entry.first, *entry.second))
            return 0;
    }
    // Without a default glyph in the file the font keeps its zero-sized one, which is not checked:
    // its page 0 would fail in a font without pages.
    return m_bHasDefaultGlyph ? check(-1, m_pFont->defaultGlyph) : 1;
}

String CFontLoaderBinaryFormat::PagePath(const char* pageName, std::size_t nameLength) const
{
    String path = m_sPath;
    for (char* c = path.m_pStr; *c; ++c)
    {
        if (*c == '/')
            *c = '\\';
    }
    // The + 1 keeps the separator. A font at Data/Fonts/Main12.fnt with the page name Main12_0.tga
    // gives Data\Fonts\Main12_0.DDS.
    path = path.Left(path.ReverseFind('\\') + 1);
    String name(static_cast<unsigned>(nameLength));
    std::memcpy(name.m_pStr, pageName, nameLength);
    path += name;
    const int length = path.Length();
    std::memcpy(path.m_pStr + length - 3, "DDS", 3);
    return path;
}

int LoadBitmapFontFile(const String& path, TBitmapFont* pFont)
{
    CMemoryStream file;
    const char* reason = nullptr;
    if (!LoadGameFile(path, file, 1))
        reason = "the file cannot be read";
    else if (file.GetSize() < 3 || std::memcmp(file.GetData(), "BMF", 3) != 0)
        reason = "not a binary font file";
    if (reason)
    {
        // On a failure here the stream still holds the memory; once the loader is made, its
        // destructor frees it.
        file.Free();
        DebugLogAt("LoadBitmapFontFile", kFontLogSource, __LINE__, "Font %s refused: %s", path.c_str(),
                   reason);
        return 0;
    }
    CFontLoaderBinaryFormat loader(file, pFont, path);
    // A refused file can leave the font partly filled, so the caller must discard it on 0.
    if (loader.Load())
        return 1;
    DebugLogAt("CFontLoaderBinaryFormat::Load", kFontLogSource, __LINE__, "Font %s refused: %s", path.c_str(),
               loader.GetError().c_str());
    return 0;
}
