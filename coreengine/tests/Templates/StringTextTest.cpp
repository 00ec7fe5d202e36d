/*
 * Checks the text operations of String by comparing its buffer m_pStr with plain C strings:
 * joining, slicing, deleting, taking paths apart, trimming, tokenizing, searching and comparing
 * without case. Trim and SplitFirstToken cut at a delimiter set that lives outside the String
 * objects and is changed with SetStringWhitespace. The test that changes it therefore runs on the
 * StringDelimiters fixture, which puts the default back, while the other tests count on that
 * default. Table-driven tests print the input, so a failure names its row.
 */
#include "coreengine/Templates/String.h"

#include <gtest/gtest.h>

TEST(StringText, Concatenation)
{
    const String a("foo");
    const String b("bar");
    EXPECT_STREQ("foobar", (a + b).m_pStr);
    EXPECT_STREQ("foo.xml", (a + ".xml").m_pStr);
    EXPECT_STREQ("foo", (a + "").m_pStr);
    // The sums above must build new strings and leave their left operand as it was.
    EXPECT_STREQ("foo", a.m_pStr);
    String c("x");
    c += b;
    c += String();
    EXPECT_STREQ("xbar", c.m_pStr);
}

TEST(StringText, Substrings)
{
    const String s("abcdef");
    EXPECT_STREQ("abc", s.Left(3).m_pStr);
    EXPECT_STREQ("def", s.Right(3).m_pStr);
    EXPECT_STREQ("cd", s.Mid(2, 2).m_pStr);
    EXPECT_STREQ("abcdef", s.Left(6).m_pStr);
    EXPECT_TRUE(s.Left(0).IsEmpty());
    EXPECT_TRUE(s.Right(0).IsEmpty());
    // A start equal to the length is a valid position, as long as nothing is taken from there.
    EXPECT_TRUE(s.Mid(s.Length(), 0).IsEmpty());
}

TEST(StringText, DeleteInPlace)
{
    String s("abcdef");
    char* before = s.m_pStr;
    s.Delete(2, 0);
    // Deleting zero characters must not even move the buffer, hence the comparison of pointers
    // rather than text.
    EXPECT_EQ(before, s.m_pStr);
    s.Delete(1, 2);
    EXPECT_STREQ("adef", s.m_pStr);
    s.Delete(3, 1);
    EXPECT_STREQ("ade", s.m_pStr);
    s.Delete(0, s.Length());
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringText, Extensions)
{
    // The last dot decides: "x.tar.gz" gives "gz" and leaves "x.tar". With no dot the extension is
    // empty and removal changes nothing; a trailing dot also gives an empty extension but is
    // itself removed.
    const struct
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"a.b.c", "c", "a.b"}, {"abc", "", "abc"},        {"x.tar.gz", "gz", "x.tar"},
        {"name.", "", "name"}, {".hidden", "hidden", ""},
    };
    for (const auto& c : cases)
    {
        String s(c.path);
        EXPECT_STREQ(c.extension, s.GetExtension().m_pStr) << c.path;
        s.RemoveExtension();
        EXPECT_STREQ(c.withoutExtension, s.m_pStr) << c.path;
    }
}

TEST(StringText, PathPieces)
{
    // Either slash separates and the last one cuts, staying with the folder. Without a separator
    // both calls return the whole text, so "file.x" is its own folder.
    const struct
    {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
        {"dir\\sub/file.x", "dir\\sub/", "file.x"},
        {"dir/sub\\file.x", "dir/sub\\", "file.x"},
        {"file.x", "file.x", "file.x"},
        {"Data/XML/", "Data/XML/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        const String s(c.path);
        EXPECT_STREQ(c.folder, s.GetFilePath().m_pStr) << c.path;
        EXPECT_STREQ(c.file, s.GetFileName().m_pStr) << c.path;
    }
}

TEST(StringText, Trim)
{
    // The result is 0 only for the empty input; "a" gives 1 although nothing is cut off.
    const struct
    {
        const char* before;
        int result;
        const char* after;
    } cases[] = {
        {"", 0, ""},     {"   ", 1, ""},  {" a ", 1, "a"}, {"a", 1, "a"}, {"\t\r\nab c \n", 1, "ab c"},
        {"x  ", 1, "x"}, {"  x", 1, "x"},
    };
    for (const auto& c : cases)
    {
        String s(c.before);
        EXPECT_EQ(c.result, s.Trim()) << '"' << c.before << '"';
        EXPECT_STREQ(c.after, s.m_pStr) << '"' << c.before << '"';
    }
}

TEST(StringText, SplitFirstTokenWalksTheTokens)
{
    String s("abc def");
    EXPECT_STREQ("abc", s.SplitFirstToken().m_pStr);
    // The delimiter that ended the token stays at the front of the rest; the next call skips it.
    EXPECT_STREQ(" def", s.m_pStr);
    EXPECT_STREQ("def", s.SplitFirstToken().m_pStr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.SplitFirstToken().IsEmpty());

    String many("  1\t2\n\n3  ");
    EXPECT_STREQ("1", many.SplitFirstToken().m_pStr);
    EXPECT_STREQ("2", many.SplitFirstToken().m_pStr);
    EXPECT_STREQ("3", many.SplitFirstToken().m_pStr);
    // The two spaces after the 3 do not remain as a rest.
    EXPECT_TRUE(many.IsEmpty());
}

// Restores the default delimiters even when a test fails half way.
class StringDelimiters : public ::testing::Test
{
protected:
    void TearDown() override { SetStringWhitespace(String()); }
};

TEST_F(StringDelimiters, CustomSetSplitsAndDefaultComesBack)
{
    EXPECT_EQ(1, SetStringWhitespace(String(",;")));
    String s(",a;b c,");
    EXPECT_STREQ("a", s.SplitFirstToken().m_pStr);
    EXPECT_STREQ("b c", s.SplitFirstToken().m_pStr);

    EXPECT_EQ(0, SetStringWhitespace(String("0123456789abcdef"))); // 16: refused, set kept
    // The refused set holds no comma, so trimming commas here proves that ",;" is still in force.
    String t(",x,");
    EXPECT_EQ(1, t.Trim());
    EXPECT_STREQ("x", t.m_pStr);

    EXPECT_EQ(1, SetStringWhitespace(String("0123456789abcde"))); // 15 is allowed
    EXPECT_EQ(1, SetStringWhitespace(String("")));
    String u(" \t y \r\n");
    u.Trim();
    EXPECT_STREQ("y", u.m_pStr);
}

TEST(StringText, Search)
{
    const String s("Data/Textures/Sky.dds");
    EXPECT_EQ(4, s.Find('/'));
    // The search starts at index 5, but the result still counts from the start of the text.
    EXPECT_EQ(13, s.Find('/', 5));
    EXPECT_EQ(-1, s.Find('#'));
    EXPECT_EQ(-1, s.Find('\0'));
    EXPECT_EQ(5, s.Find("Tex"));
    EXPECT_EQ(-1, s.Find("tex"));
    EXPECT_EQ(5, s.FindNoCase("tEX"));
    EXPECT_EQ(-1, s.FindNoCase("tex", 6));
    // Empty text matches right where the search starts, even at the end of the string, whereas an
    // empty set given to FindOneOf matches nothing.
    EXPECT_EQ(3, s.Find("", 3));
    EXPECT_EQ(-1, s.Find("Sky.ddsx"));
    EXPECT_EQ(4, s.FindOneOf("\\/."));
    EXPECT_EQ(17, s.FindOneOf(".", 14));
    EXPECT_EQ(-1, s.FindOneOf(""));
    EXPECT_EQ(13, s.ReverseFind('/'));
    EXPECT_EQ(-1, s.ReverseFind('#'));
    EXPECT_EQ(s.Length(), s.Find("", s.Length()));
    EXPECT_EQ(-1, String().Find('a'));
}

TEST(StringText, ComparisonIgnoresCase)
{
    const String s("Data.PAK");
    EXPECT_TRUE(s.EqualsNoCase("data.pak"));
    EXPECT_TRUE(s.EqualsNoCase(String("DATA.pak")));
    EXPECT_FALSE(s.EqualsNoCase("data.pa"));
    EXPECT_FALSE(s.EqualsNoCase("data.pakx"));
    EXPECT_TRUE(String().EqualsNoCase(""));
    String lower("MiXeD 123");
    lower.MakeLower();
    EXPECT_STREQ("mixed 123", lower.m_pStr);
}
