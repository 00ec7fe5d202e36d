// The development exports of CLocalizedStringsBank: the current texts written back in the string
// files' own format, so that a file read back gives the same texts.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Localization/ButtonGlyphs.h"
#include "coreengine/Localization/LocalizedStringsBank.h"

#include <string>

namespace
{

constexpr char kSourceFile[] = "Localization\\LocalizedStringsExport";

void AppendAscii(std::u16string& out, const char* text)
{
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 gives
    // U+00E9, not U+FFE9.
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
        // Looking at text[1] stays within the string: after a final backslash it is the
        // terminator, and the backslash is copied like other characters.
        if (c == u'\\' && (text[1] == u'n' || text[1] == u'r'))
        {
            out += text[1] == u'n' ? u'\n' : u'\r';
            // Skips the 'n' or 'r'; the loop's own step then moves past the pair.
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

// Only the text is escaped. The element name and id are written as given, so they must be plain
// names, as the fixed element names and the id tables supply.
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

// Opens the root element for both exports; each caller has to append the closing tag itself.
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
        // Shifting and masking fix the byte order whatever the machine's own is: U+2562 becomes 62
        // 25.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace

int CLocalizedStringsBank::ExportStrings() const
{
    std::u16string document = DocumentStart();
    for (int id = 0; id < kLocalizedStringCount; ++id)
    {
        // Slots that a load filled with the missing text are written with that text as content.
        // Only slots still empty, as most are before a load, give an element with no content.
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
        // Taken straight from the tables, so "%d" is written unreplaced, and the fixed texts of
        // trophy 21's first three values do not appear.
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
    // The target follows the current language; with kNoLanguage, as before the first load, it is
    // the English file.
    const String path = BuildFileName(kind);
    // The size handed on is in bytes, twice the number of UTF-16 units.
    const std::string bytes = LittleEndianBytes(document);
    if (ReplaceFileContents(path.c_str(), bytes.data(), bytes.size()))
        return 1;
    DebugLogAt("CLocalizedStringsBank::Export", kSourceFile, __LINE__, "Unable to write %s", path.c_str());
    return 0;
}
