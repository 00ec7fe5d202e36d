/*
 * Builds the string files that the localization tests feed to a bank, and locates the real content
 * in the source and build trees. A body is wrapped in a root element, turned into UTF-16 bytes and
 * written to the fixture's temporary folder, which its bank reads from.
 */
#include "coreengine/tests/Localization/LocalizationTestFiles.h"
#include "SourceDir.h"

namespace localization_test
{

std::string Utf16Bytes(std::u16string_view text, bool byteOrderMark)
{
    std::string bytes = byteOrderMark ? std::string("\xFF\xFE") : std::string();
    for (const char16_t unit : text)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::u16string StringsDocument(std::u16string_view body)
{
    std::u16string document = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Strings>\r\n";
    document += body;
    document += u"\r\n</Strings>\r\n";
    return document;
}

std::filesystem::path SourceXMLFolder()
{
    return std::filesystem::path(RE_SOURCE_DIR) / "content" / "Data" / "XML";
}

std::filesystem::path BuiltDataFolder()
{
    return std::filesystem::path(RE_BINARY_DIR) / "Data";
}

std::filesystem::path BuiltDataPackage()
{
    return std::filesystem::path(RE_BINARY_DIR) / "Data.pak";
}

BankFixture::BankFixture()
{
    // m_dir is declared before bank, so the folder exists by the time its path is passed on, here
    // with a closing slash.
    bank.SetXMLFolder((m_dir.Path().string() + "/").c_str());
}

void BankFixture::WriteFile(std::string_view baseName, std::string_view suffix,
                            std::u16string_view document) const
{
    // The name is joined from its parts: "Strings" and "_en" give Strings_en.XML.
    WriteBytes(std::string(baseName) + std::string(suffix) + ".XML", Utf16Bytes(document));
}

void BankFixture::WriteBytes(std::string_view fileName, const std::string& bytes) const
{
    m_dir.WriteFile(std::string(fileName), bytes);
}

void BankFixture::WriteStrings(std::string_view suffix, std::u16string_view body) const
{
    WriteFile("Strings", suffix, StringsDocument(body));
}

void BankFixture::WriteTrophies(std::string_view suffix, std::u16string_view body) const
{
    WriteFile("TrophyText", suffix, StringsDocument(body));
}

} // namespace localization_test
