/*
 * Loads the game's real string files and checks them for completeness in English, for key texts in
 * each language, and for equality between the sources and what the build made of them. Banks are
 * filled from the source folder, the built folder or the package, then compared text by text. The
 * last two tests change the working folder, because their banks use the default relative path.
 */
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/tests/Localization/LocalizationTestFiles.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using localization_test::BuiltDataFolder;
using localization_test::BuiltDataPackage;
using localization_test::SourceXMLFolder;

// The text a loaded bank gives for an id that its files did not define.
constexpr char16_t kMissing[] = u"**MISSING_STRING**";

void LoadFrom(CLocalizedStringsBank& bank, const std::filesystem::path& folder, int language)
{
    bank.SetXMLFolder((folder.string() + "/").c_str());
    // A failed assertion leaves only this helper. The calling test carries on, and its own checks
    // then fail too.
    ASSERT_EQ(bank.Load(language), 1) << bank.GetLoadError();
}

void ExpectSameTexts(CLocalizedStringsBank& a, CLocalizedStringsBank& b, int language)
{
    // The texts are copied into strings because comparing the returned pointers would compare
    // addresses. The two banks are separate objects, so neither call disturbs the other's result.
    for (int id = 0; id < kLocalizedStringCount; ++id)
        EXPECT_EQ(std::u16string(a.GetString(id)), std::u16string(b.GetString(id)))
            << "language " << language << " id " << id;
    for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
    {
        // The count 7 is put into the text and lies outside 1 to 3, for which the mammoth trophy
        // has fixed texts that would hide what the file holds.
        EXPECT_EQ(std::u16string(a.GetTrophyName(trophy, 7)), std::u16string(b.GetTrophyName(trophy, 7)))
            << trophy;
        EXPECT_EQ(std::u16string(a.GetTrophyTip(trophy, 7)), std::u16string(b.GetTrophyTip(trophy, 7)))
            << trophy;
    }
}

TEST(LocalizedContent, EveryIdAndTrophyHasAnEnglishText)
{
    CLocalizedStringsBank bank;
    LoadFrom(bank, SourceXMLFolder(), 0);
    for (int id = 0; id < kLocalizedStringCount; ++id)
    {
        const std::u16string text = bank.GetString(id);
        EXPECT_NE(text, kMissing) << GetLocalizedStringIdName(id);
        // Holds both ways: the empty-string id must be empty, and no other id may be.
        EXPECT_EQ(text.empty(), id == LS_EMPTY_STRING) << GetLocalizedStringIdName(id);
    }
    for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
    {
        EXPECT_NE(std::u16string(bank.GetTrophyName(trophy, 4)), kMissing) << GetTrophyTextIdName(trophy);
        EXPECT_NE(std::u16string(bank.GetTrophyTip(trophy, 4)), kMissing) << GetTrophyTextIdName(trophy);
    }
    EXPECT_EQ(std::u16string(bank.GetString(LS_PRESS_START)), u"Press \u256D to start");
    EXPECT_EQ(std::u16string(bank.GetTrophyName(1, 5)), u"5 Slides");
}

TEST(LocalizedContent, EveryLanguageLoadsItsOwnTexts)
{
    // Indexed by language number, in the order English, French, Italian, German, Spanish,
    // Japanese. A new language needs an entry here, or the loop reads past the end.
    const char16_t* yes[] = {u"Yes", u"Oui", u"S\u00EC", u"Ja", u"S\u00ED", u"\u306F\u3044"};
    // One bank serves all languages, so each load also has to replace the texts of the one before.
    CLocalizedStringsBank bank;
    for (int language = 0; language < CLocalizedStringsBank::kLanguageCount; ++language)
    {
        LoadFrom(bank, SourceXMLFolder(), language);
        EXPECT_EQ(std::u16string(bank.GetString(LS_YES)), yes[language]) << language;
        EXPECT_NE(std::u16string(bank.GetString(LS_PROBLEM_READ_GENERIC)), kMissing) << language;
        EXPECT_NE(std::u16string(bank.GetTrophyName(1, 2)), kMissing) << language;
        // Trophy 21 with a count of 2 has a fixed text, the same in every language.
        EXPECT_EQ(std::u16string(bank.GetTrophyName(21, 2)), u"Double\r\nMammoth") << language;
    }
}

// The build turns the sources into UTF-16 files; they must hold exactly the same texts.
TEST(LocalizedContent, TheBuiltDataHoldsTheSourceTextsInUtf16)
{
    for (int language = 0; language < CLocalizedStringsBank::kLanguageCount; ++language)
    {
        CLocalizedStringsBank source;
        CLocalizedStringsBank built;
        LoadFrom(source, SourceXMLFolder(), language);
        LoadFrom(built, BuiltDataFolder() / "XML", language);
        ExpectSameTexts(source, built, language);
        const std::string bytes = testkit::ReadWholeFile(
            BuiltDataFolder() / "XML" / ("Strings" + std::string(source.GetLanguageSuffix()) + ".XML"));
        // Equal texts alone would not prove the encoding, so the little-endian byte-order mark is
        // checked in the raw file.
        EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE")) << language;
    }
}

TEST(LocalizedContent, EnglishLoadsFromTheDataFolderBelowTheWorkingFolder)
{
    // The bank below is given no folder and looks for Data/XML under the working folder, which
    // must therefore be the parent of the built Data folder.
    const testkit::ScopedWorkingDir inBuild(BuiltDataFolder().parent_path());
    CLocalizedStringsBank source;
    CLocalizedStringsBank bank;
    LoadFrom(source, SourceXMLFolder(), 0);
    // Passing no language selects English, which is why the source bank is loaded with language 0.
    ASSERT_EQ(bank.LoadLanguage(CLocalizedStringsBank::kNoLanguage), 1) << bank.GetLoadError();
    EXPECT_STREQ(bank.BuildFileName(CLocalizedStringsBank::kStringsFile).c_str(), "Data/XML/Strings_en.XML");
    ExpectSameTexts(source, bank, 0);
}

// With only the package present, every text must come out of it.
TEST(LocalizedContent, EnglishLoadsFromTheDataPackage)
{
    testkit::TempDir dir;
    std::filesystem::copy_file(BuiltDataPackage(), dir.Path() / "Data.pak");
    // Declared after the temporary folder and so destroyed before it, which leaves the folder
    // before it is removed.
    const testkit::ScopedWorkingDir inPackageFolder(dir.Path());
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    CLocalizedStringsBank source;
    CLocalizedStringsBank bank;
    LoadFrom(source, SourceXMLFolder(), 0);
    // The result is kept and checked only after the package is closed, since a fatal assertion in
    // between would return with it still open. The comparison afterwards also shows that the texts
    // do not depend on the open package.
    const int loaded = bank.LoadLanguage(0);
    CloseGamePackages();
    ASSERT_EQ(loaded, 1) << bank.GetLoadError();
    ExpectSameTexts(source, bank, 0);
}

} // namespace
