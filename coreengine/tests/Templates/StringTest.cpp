/*
 * Checks a string class whose text pointer leads into a block with a length stored just in front
 * of it. The tests read m_pStr directly to see which buffer a string uses, and so tell a shared
 * empty buffer from a private one and an untouched block from a new one. Further tests cover
 * assignment from a string's own text, formatting, number parsing and conversion to and from wide
 * text.
 */
#include "coreengine/Templates/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Gives the address of the one buffer that empty strings share. Callers compare pointers, because
// a private empty block would look the same as text. The static String keeps the pointer valid.
const char* SharedEmpty()
{
    static const String empty;
    return empty.m_pStr;
}
} // namespace

TEST(StringBuffer, EveryEmptyStringSharesOneBuffer)
{
    String fromNull(static_cast<const char*>(nullptr));
    String fromEmptyText("");
    // The unsigned literal selects the constructor that takes a length, not the one that takes
    // text.
    String fromZero(0u);
    String assigned("abc");
    assigned = "";
    String cleared("abc");
    cleared.Clear();
    String copied(fromEmptyText);
    String formatted;
    formatted.Format("%s", "");
    String joined = String() + String();
    String left = String("abc").Left(0);
    String deleted("abc");
    deleted.Delete(0, 3);
    // A typed variable is needed because a bare nullptr would not say whether narrow or wide text
    // is meant.
    const wchar_t* noWide = nullptr;
    String wideNull;
    wideNull = noWide;
    String wideEmpty;
    wideEmpty = L"";

    for (const String* s : {&fromNull, &fromEmptyText, &fromZero, &assigned, &cleared, &copied, &formatted,
                            &joined, &left, &deleted, &wideNull, &wideEmpty})
    {
        EXPECT_EQ(SharedEmpty(), s->m_pStr);
        EXPECT_EQ(0, s->Length());
        EXPECT_TRUE(s->IsEmpty());
    }
    EXPECT_EQ(SharedEmpty(), String::AllocBuffer(0));
    String::FreeBuffer(String::AllocBuffer(0)); // must not free the shared block
    String::FreeBuffer(nullptr);
}

TEST(StringBuffer, TextBlocksAreAlignedAndCarryTheirLength)
{
    char* text = String::AllocBuffer(7);
    // The block starts four bytes before the text, at the stored length. The block is what is
    // aligned to 16, so the text itself is not.
    const auto block = reinterpret_cast<std::uintptr_t>(text) - 4;
    EXPECT_EQ(0u, block % 16);
    std::uint32_t stored = 0;
    std::memcpy(&stored, text - 4, 4);
    EXPECT_EQ(7u, stored);
    // Eight zero bytes are the seven characters plus the terminator.
    EXPECT_EQ(0, std::memcmp(text, "\0\0\0\0\0\0\0\0", 8));
    String::FreeBuffer(text);
}

TEST(StringBuffer, LengthIsTheSmallerOfBlockLengthAndTextLength)
{
    String partly;
    // The block length is 10 but the zeroed text has length 0, and the smaller one counts. After
    // three bytes are copied in, Length gives 3.
    partly.Allocate(10);
    EXPECT_EQ(0, partly.Length());
    std::memcpy(partly.m_pStr, "abc", 3);
    EXPECT_EQ(3, partly.Length());
    EXPECT_EQ(2, partly.Find('c'));

    String full(4u);
    std::memcpy(full.m_pStr, "wxyz", 4);
    EXPECT_EQ(4, full.Length());
    // Copies are exact-size: the copy of a partly filled block holds only the filled part.
    String copy(partly);
    std::uint32_t stored = 0;
    std::memcpy(&stored, copy.m_pStr - 4, 4);
    EXPECT_EQ(3u, stored);
    // Joining goes by Length, so the seven unused bytes of partly do not end up between the two
    // texts.
    EXPECT_STREQ("abcwxyz", (partly + full).m_pStr);
}

// What the destructor leaves is read from the raw storage, never through the dead String.
TEST(StringBuffer, DestructorLeavesANullText)
{
    // The two texts cover a string with its own block and one that uses the shared empty buffer.
    for (const char* text : {"abc", ""})
    {
        alignas(String) unsigned char storage[sizeof(String)];
        String* s = new (storage) String(text);
        // The object was built in raw storage, so its destructor has to be called by hand.
        s->~String();
        char* left = nullptr;
        std::memset(&left, 0x5A, sizeof(left));
        // This reads the first bytes of the storage and so relies on the text pointer being at the
        // start of String.
        std::memcpy(&left, storage, sizeof(left));
        EXPECT_EQ(nullptr, left) << '"' << text << '"';
    }
}

// The destructor's null text reads as empty; set up on a live string, whose use is defined.
TEST(StringBuffer, NullTextReadsAsEmpty)
{
    String s("abc");
    // The block is released by hand because overwriting the pointer would lose it.
    String::FreeBuffer(s.m_pStr);
    s.m_pStr = nullptr;
    EXPECT_EQ(0, s.Length());
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringAssign, SelfAssignmentAndCopiesAreDeep)
{
    String a("hello");
    char* before = a.m_pStr;
    String& self = a;
    a = self;
    EXPECT_EQ(before, a.m_pStr);
    // Assigning the string's own text must also keep the block, just like assigning the object.
    a = a.m_pStr;
    EXPECT_EQ(before, a.m_pStr);

    String b(a);
    EXPECT_NE(a.m_pStr, b.m_pStr);
    b.MakeLower();
    b.m_pStr[0] = 'J';
    EXPECT_STREQ("hello", a.m_pStr);
    EXPECT_STREQ("Jello", b.m_pStr);
}

// The old block used to be freed before the copy, so text from inside the string itself was read
// after it was freed.
TEST(StringAssign, TextFromInsideTheStringItselfIsSafe)
{
    String s("prefix-body");
    // The offset of 7 skips "prefix-". The tail has to be copied before the old block is released.
    s = s.m_pStr + 7;
    EXPECT_STREQ("body", s.m_pStr);

    String f("ab");
    // Both text arguments point into f itself, so the new text has to be complete before the old
    // block goes. The result is "ab", "b" and the old length 2.
    f.Format("%s-%s-%d", f.m_pStr, f.m_pStr + 1, f.Length());
    EXPECT_STREQ("ab-b-2", f.m_pStr);

    String j("xy");
    j += j;
    EXPECT_STREQ("xyxy", j.m_pStr);
}

TEST(StringAssign, MovesLeaveTheSourceEmpty)
{
    String a("moved");
    String b(std::move(a));
    EXPECT_STREQ("moved", b.m_pStr);
    // A moved-from string points to the shared empty buffer and not to null, so it can still be
    // read and destroyed.
    EXPECT_EQ(SharedEmpty(), a.m_pStr); // NOLINT(bugprone-use-after-move)
    String c;
    c = std::move(b);
    EXPECT_STREQ("moved", c.m_pStr);
    EXPECT_TRUE(b.IsEmpty()); // NOLINT(bugprone-use-after-move)
}

TEST(StringFormat, MeasuresAndFormatsExactly)
{
    String s("old");
    s.Format("%d/%s/%.2f", 42, "x", 1.5);
    EXPECT_STREQ("42/x/1.50", s.m_pStr);
    EXPECT_EQ(9, s.Length());
    std::uint32_t stored = 0;
    std::memcpy(&stored, s.m_pStr - 4, 4);
    // The stored length equals the text length, so the block was measured for this text with
    // nothing to spare.
    EXPECT_EQ(9u, stored);

    const std::string longText(5000, 'q');
    s.Format("<%s>", longText.c_str());
    // 5000 characters plus the two brackets show that long output is not cut off.
    EXPECT_EQ(5002, s.Length());

    s.Format("%s", "");
    EXPECT_EQ(SharedEmpty(), s.m_pStr);
}

TEST(StringNumbers, SetNumberWithCommas)
{
    // The values sit around the group boundaries: 999 gets no comma, 1000 gets the first, and
    // 100000 has a full leading group that must not start with a comma.
    const struct
    {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
    {
        String s("previous");
        s.SetNumberWithCommas(c.value);
        EXPECT_STREQ(c.text, s.m_pStr) << c.value;
        EXPECT_EQ(static_cast<int>(std::strlen(c.text)), s.Length());
    }
    String largest;
    largest.SetNumberWithCommas(UINT64_MAX);
    // The largest value has 20 digits and 6 commas.
    EXPECT_EQ(26, largest.Length());
}

TEST(StringNumbers, ParseReadsOneValue)
{
    int i = -1;
    // Leading blanks are skipped and the text after the number is ignored.
    EXPECT_TRUE(String("  -42xyz").ParseInt(i));
    EXPECT_EQ(-42, i);
    EXPECT_FALSE(String("abc").ParseInt(i));
    // A failed parse writes zero, so the earlier -42 does not survive.
    EXPECT_EQ(0, i);
    EXPECT_FALSE(String("").ParseInt(i));
    EXPECT_TRUE(String("99999999999999999999").ParseInt(i)); // saturates, no overflow
    EXPECT_EQ(INT32_MAX, i);

    float f = -1.0f;
    EXPECT_TRUE(String("2.5").ParseFloat(f));
    EXPECT_EQ(2.5f, f);
    EXPECT_FALSE(String("x").ParseFloat(f));
    EXPECT_EQ(0.0f, f);

    int h = 0;
    EXPECT_TRUE(String("ff").ParseHex(h));
    EXPECT_EQ(255, h);
    EXPECT_TRUE(String("0xFFFFFFFF").ParseHex(h));
    // All 32 bits are kept as a pattern, which reads as -1 in a signed int.
    EXPECT_EQ(-1, h);
    EXPECT_FALSE(String("zz").ParseHex(h));
    EXPECT_EQ(0, h);
}

TEST(StringWide, ConvertsBothWays)
{
    String s;
    s = L"Level 3";
    EXPECT_STREQ("Level 3", s.m_pStr);
    String t;
    EXPECT_EQ(1, t.AssignWide(L"abc"));
    EXPECT_STREQ("abc", t.m_pStr);

    wchar_t wide[16];
    EXPECT_EQ(1, s.ToWide(wide));
    EXPECT_STREQ(L"Level 3", wide);
    EXPECT_EQ(1, String().ToWide(wide));
    EXPECT_STREQ(L"", wide);
}

TEST(StringWide, WideToStringTakesCountedText)
{
    const wchar_t text[] = L"value-and-more";
    String out("old");
    // The text goes on after the fifth character, so the count and not a terminator has to end the
    // copy.
    EXPECT_EQ(1, WideToString(text, 5, out));
    EXPECT_STREQ("value", out.m_pStr);
    EXPECT_EQ(1, WideToString(text, 0, out));
    // A count of zero replaces the old text with the shared empty buffer.
    EXPECT_EQ(SharedEmpty(), out.m_pStr);
    const wchar_t withNul[] = {L'a', L'b', L'\0', L'c'};
    // The count covers four characters, but the result ends at the embedded terminator.
    WideToString(withNul, 4, out);
    EXPECT_STREQ("ab", out.m_pStr);
}

// Counts beyond the old fixed scratch buffer of 2,178 characters used to overrun the stack.
TEST(StringWide, WideToStringHandlesLongTexts)
{
    const std::wstring text(10000, L'w');
    String out;
    EXPECT_EQ(1, WideToString(text.c_str(), text.size(), out));
    EXPECT_EQ(10000, out.Length());
    // The search passes over all 10000 characters and finds none of the three letters.
    EXPECT_EQ(-1, out.FindOneOf("abc"));
}

TEST(StringWide, CharactersTheLocaleCannotExpressBecomeQuestionMarks)
{
    // The tests run in the "C" locale, which has no narrow form for this character.
    String s;
    s = L"a\u00e9b";
    EXPECT_STREQ("a?b", s.m_pStr);
}
