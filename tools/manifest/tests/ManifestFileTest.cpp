/*
 * Pins down which manifest texts are accepted and which refused. ExpandPattern turns one pattern
 * into the list of names it stands for, and ParseManifest turns whole lines into rows or stops
 * with a message that names the line. Both are fed literal strings, so neither test needs a
 * manifest on disk.
 */
#include "tools/manifest/ManifestFile.h"

#include <gtest/gtest.h>

namespace
{

using manifest::ExpandPattern;

TEST(ManifestPattern, ExpandsNumbersAlternativesAndTheirProducts)
{
    struct TCase
    {
        const char* pPattern;
        std::vector<std::string> Names;
    };
    // Groups multiply with the rightmost running fastest, and the zeros of "0009" set the width of
    // each number. A reversed range, an unclosed brace and an empty alternative all give an empty
    // list.
    const TCase cases[] = {
        {"Data/A.dds", {"Data/A.dds"}},
        {"Round{1..3}.XML", {"Round1.XML", "Round2.XML", "Round3.XML"}},
        {"Face{0009..0010}.DDS", {"Face0009.DDS", "Face0010.DDS"}},
        {"Strings_{en,jp}.XML", {"Strings_en.XML", "Strings_jp.XML"}},
        {"{A,B}{1..2}", {"A1", "A2", "B1", "B2"}},
        {"Empty{3..1}", {}},
        {"Open{1..2", {}},
        {"Hole{a,,b}", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Names, ExpandPattern(c.pPattern)) << c.pPattern;
}

TEST(ManifestRows, ReadsColumnsAndTheOptionalMarkAndRefusesBadLines)
{
    std::vector<manifest::TManifestRow> rows;
    std::string error;
    ASSERT_TRUE(manifest::ParseManifest("# comment\n\n"
                                        "Data/A{1..2}.dds | dds | 4x4 A8R8G8B8 | re-texgen\n"
                                        "Data/B.dds | dds | optional | content/\n",
                                        rows, error))
        << error;
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(3, rows[0].nLine);
    EXPECT_EQ("Data/A{1..2}.dds", rows[0].sPath);
    EXPECT_EQ((std::vector<std::string>{"4x4", "A8R8G8B8"}), rows[0].Needs);
    EXPECT_EQ("re-texgen", rows[0].sMaker);
    EXPECT_FALSE(rows[0].bOptional);
    EXPECT_TRUE(rows[1].bOptional);

    EXPECT_FALSE(manifest::ParseManifest("Data/A.dds | dds | 4x4\n", rows, error));
    EXPECT_EQ("line 1: expected 4 columns separated by '|'", error);
    EXPECT_FALSE(manifest::ParseManifest("\nData/A{1..}.dds | dds | | x\n", rows, error));
    EXPECT_EQ("line 2: bad pattern in Data/A{1..}.dds", error);
}

} // namespace
