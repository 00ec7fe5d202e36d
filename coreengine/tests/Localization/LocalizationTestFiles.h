#pragma once

#include "coreengine/Localization/LocalizedStringsBank.h"

#include "testkit/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace localization_test
{

// The bytes of a text as UTF-16 little-endian, with a byte-order mark unless told otherwise.
std::string Utf16Bytes(std::u16string_view text, bool byteOrderMark = true);

// A string file holding `body` inside its root element.
std::u16string StringsDocument(std::u16string_view body);

// The content sources in the repository and the data the build made of them.
std::filesystem::path SourceXMLFolder();
std::filesystem::path BuiltDataFolder();
std::filesystem::path BuiltDataPackage();

// A bank reading from a folder of its own, with helpers to write that folder's files.
class BankFixture
{
public:
    BankFixture();

    // Writes the language's file of that kind (suffix such as "_en") as UTF-16.
    void WriteFile(std::string_view baseName, std::string_view suffix, std::u16string_view document) const;
    void WriteBytes(std::string_view fileName, const std::string& bytes) const;
    void WriteStrings(std::string_view suffix, std::u16string_view body) const;
    void WriteTrophies(std::string_view suffix, std::u16string_view body) const;

    const std::filesystem::path& Folder() const { return m_dir.Path(); }

    testkit::TempDir m_dir;
    CLocalizedStringsBank bank;
};

} // namespace localization_test
