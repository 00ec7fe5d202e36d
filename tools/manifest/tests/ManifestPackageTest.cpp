// The built Data.pak against content/manifest/: every row's files are in the package, read by the
// game's package reader, and sound for their kind. Files known to be missing today and members of
// the package that no row names are printed, not failed.

#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "tools/manifest/ManifestFile.h"
#include "tools/manifest/ManifestKinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace
{

using namespace manifest;

// A file that does not open gives an empty string rather than an error, because the stream then
// has nothing to copy. For files.txt that ends in a failed SetUp, which refuses an empty list of
// rows.
std::string ReadManifestFile(const char* name)
{
    std::ifstream in(std::string(RE_MANIFEST_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Brings spellings of one name together: "Data\Maps\A.DDS" and "data/maps/a.dds" both become the
// latter. The name sets of these tests hold folded names, so a name must be folded before it is
// looked up in them.
std::string Folded(std::string name)
{
    // tolower is undefined for a negative char, hence the step through unsigned char.
    for (char& c : name)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

class ManifestPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A failed ASSERT leaves SetUp at once and gtest then skips the test's body, but it still
        // calls TearDown, which can therefore run with no package opened.
        ASSERT_TRUE(ParseManifest(ReadManifestFile("files.txt"), rows, error)) << "files.txt " << error;
        ASSERT_TRUE(ParseReasonList(ReadManifestFile("excluded.txt"), excluded, error))
            << "excluded.txt " << error;
        ASSERT_TRUE(ParseReasonList(ReadManifestFile("known-missing.txt"), knownMissing, error))
            << "known-missing.txt " << error;
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(1, OpenGameDataPackage(RE_BUILT_DATA_PAK));
    }
    void TearDown() override { CloseGamePackages(); }

    // One row can stand for many names, so each pattern is expanded before folding; names given
    // twice merge in the set.
    static std::set<std::string> NamesOf(const std::vector<TReasonRow>& list)
    {
        std::set<std::string> names;
        for (const TReasonRow& row : list)
            for (const std::string& name : ExpandPattern(row.sPath))
                names.insert(Folded(name));
        return names;
    }

    // Rows marked optional are included, so an optional file counts as named whether or not it is
    // packed.
    std::set<std::string> RowNames() const
    {
        std::set<std::string> names;
        for (const TManifestRow& row : rows)
            for (const std::string& name : ExpandPattern(row.sPath))
                names.insert(Folded(name));
        return names;
    }

    std::vector<TManifestRow> rows;
    std::vector<TReasonRow> excluded;
    std::vector<TReasonRow> knownMissing;
};

// A name that is absent is either known to be missing, optional or a failure; a name that is
// present is loaded and checked by its row's kind, even when the list still calls it missing.
TEST_F(ManifestPackageTest, EveryRowIsInThePackageAndSoundForItsKind)
{
    const std::set<std::string> missingToday = NamesOf(knownMissing);
    int checked = 0;
    int absentOptional = 0;
    std::vector<std::string> stillMissing;
    std::vector<std::string> nowPresent;
    for (const TManifestRow& row : rows)
    {
        SCOPED_TRACE("files.txt line " + std::to_string(row.nLine) + ": " + row.sPath);
        ASSERT_TRUE(IsKnownKind(row.sKind)) << row.sKind;
        for (const std::string& name : ExpandPattern(row.sPath))
        {
            // Only this lookup uses the folded name; the package is asked with the spelling the
            // manifest gives.
            const bool knownMissingName = missingToday.count(Folded(name)) != 0;
            if (!ExistsInPackages(name.c_str()))
            {
                // The known-missing list is asked before the optional mark, so an optional file on
                // that list is printed by name instead of only being counted.
                if (knownMissingName)
                    stillMissing.push_back(name);
                else if (row.bOptional)
                    ++absentOptional;
                else
                    ADD_FAILURE() << name << " is not in Data.pak";
                continue;
            }
            if (knownMissingName)
                nowPresent.push_back(name);
            CMemoryStream file;
            // A file that does not load ends the whole test here, leaving later rows unchecked,
            // whereas an unsound file below is recorded and the loop goes on.
            ASSERT_EQ(1, LoadFromPack(name.c_str(), file, 1)) << name;
            // The span only borrows the stream's bytes, so it must not be kept beyond this pass of
            // the loop, where file is destroyed.
            const std::string problem =
                CheckKind(row, name, std::span<const std::uint8_t>(file.GetData(), file.GetSize()));
            EXPECT_EQ("", problem) << name;
            ++checked;
        }
    }
    std::printf("manifest: %d files checked, %d optional files absent\n", checked, absentOptional);
    std::printf("manifest: %zu known-missing files (content/manifest/known-missing.txt):\n",
                stillMissing.size());
    for (const std::string& name : stillMissing)
        std::printf("  known missing: %s\n", name.c_str());
    for (const std::string& name : nowPresent)
        std::printf("  now present, drop it from known-missing.txt: %s\n", name.c_str());
}

// Holds the three lists together: excluded names must not meet the rows, and known-missing names
// must all be among them. Comparing expanded, folded names finds a clash between "A{1..3}.dds" and
// "a2.DDS", which comparing the patterns would not.
TEST_F(ManifestPackageTest, NoNameIsBothARowAndExcluded)
{
    const std::set<std::string> rowNames = RowNames();
    for (const std::string& name : NamesOf(excluded))
        EXPECT_EQ(0u, rowNames.count(name)) << name << " is a row and excluded";
    const std::set<std::string> missingToday = NamesOf(knownMissing);
    for (const std::string& name : missingToday)
        EXPECT_EQ(1u, rowNames.count(name)) << name << " is known-missing but no row names it";
}

TEST_F(ManifestPackageTest, UnnamedMembersAreListed)
{
    const std::set<std::string> rowNames = RowNames();
    const std::set<std::string> excludedNames = NamesOf(excluded);
    std::vector<std::string> unnamed;
    std::vector<std::string> excludedButPacked;
    ASSERT_FALSE(gPackageFiles.empty());
    gPackageFiles.front()->ForEachEntry(
        [&](const char* name, std::uint32_t)
        {
            const std::string member(name);
            // Such an entry has no file name for a row to match, so it is left out of the report.
            if (member.empty() || member.back() == '/')
                return;
            const std::string folded = Folded(member);
            // Exclusion is asked first, so a member lands in one list at most. The folded name
            // decides, but the package's own spelling is kept for printing.
            if (excludedNames.count(folded))
                excludedButPacked.push_back(member);
            else if (!rowNames.count(folded))
                unnamed.push_back(member);
        });
    std::printf("manifest: %zu members of Data.pak no row names:\n", unnamed.size());
    for (const std::string& member : unnamed)
        std::printf("  unnamed: %s\n", member.c_str());
    for (const std::string& member : excludedButPacked)
        std::printf("  packed although excluded (the game does not read it): %s\n", member.c_str());
}

} // namespace
