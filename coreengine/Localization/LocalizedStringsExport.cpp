// The development exports of CLocalizedStringsBank: the current texts written back in the string
// files' own format, so that a file read back gives the same texts.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/Localization/ButtonGlyphs.h"
#include "coreengine/Localization/LocalizedStringsBank.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr char kSourceFile[] = "Localization\\LocalizedStringsExport";

void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text != 0; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

// Markup characters become entities and glyphs their brace codes. A backslash before 'n' or 'r'
// writes a line feed or carriage return; any other backslash is kept with what follows it.
void AppendFileText(std::u16string& out, const char16_t* text)
{
    for (; *text != 0; ++text)
    {
        const char16_t c = *text;
        if (c == u'\\' && (text[1] == u'n' || text[1] == u'r'))
        {
            out += text[1] == u'n' ? u'\n' : u'\r';
            ++text;
        }
        else if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (const char16_t code = ButtonCodeOfGlyph(c); code != 0)
        {
            out += u'{';
            out += code;
            out += u'}';
        }
        else
            out += c;
    }
}

void AppendElement(std::u16string& out, const char* element, const char* id, const char16_t* text)
{
    AppendAscii(out, "  <");
    AppendAscii(out, element);
    AppendAscii(out, " _locID=\"");
    AppendAscii(out, id);
    AppendAscii(out, "\">");
    AppendFileText(out, text);
    AppendAscii(out, "</");
    AppendAscii(out, element);
    AppendAscii(out, ">\r\n");
}

std::u16string DocumentStart()
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Strings>\r\n";
}

std::string LittleEndianBytes(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    CDiskFile file;
    if (file.Open(path.c_str(), CDiskFile::kWrite) == 0)
        return false;
    const bool written = file.Write(bytes.data(), static_cast<unsigned>(bytes.size())) == 1;
    return file.Close() == 1 && written;
}

// Writes beside the target and renames over it, so a failed export never leaves half a file.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    const std::string target = ResolveDiskPath(path);
    const std::string temporary = target + ".tmp";
    std::error_code ec;
    if (WriteWholeFile(temporary, bytes))
    {
        std::filesystem::rename(temporary, target, ec);
        if (!ec)
            return true;
    }
    std::filesystem::remove(temporary, ec);
    return false;
}

} // namespace

int CLocalizedStringsBank::ExportStrings() const
{
    std::u16string document = DocumentStart();
    for (int id = 0; id < kLocalizedStringCount; ++id)
    {
        const char16_t* text = m_tables.strings.Get(id);
        AppendElement(document, "String", GetLocalizedStringIdName(id), text != nullptr ? text : u"");
    }
    AppendAscii(document, "</Strings>\r\n");
    return WriteExport(kStringsFile, document);
}

int CLocalizedStringsBank::ExportTrophyText() const
{
    std::u16string document = DocumentStart();
    for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
    {
        const char16_t* name = m_tables.trophyNames.Get(trophy);
        const char16_t* tip = m_tables.trophyTips.Get(trophy);
        AppendElement(document, "TrophyName", GetTrophyTextIdName(trophy), name != nullptr ? name : u"");
        AppendElement(document, "TrophyTip", GetTrophyTextIdName(trophy), tip != nullptr ? tip : u"");
    }
    AppendAscii(document, "</Strings>\r\n");
    return WriteExport(kTrophyTextFile, document);
}

int CLocalizedStringsBank::WriteExport(int kind, const std::u16string& document) const
{
    const String path = BuildFileName(kind);
    if (ReplaceFile(path.c_str(), LittleEndianBytes(document)))
        return 1;
    DebugLogAt("CLocalizedStringsBank::Export", kSourceFile, __LINE__, "Unable to write %s", path.c_str());
    return 0;
}
