// Attribute values as numbers, and name matching.

#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The result points into both strings and copies nothing, so they must outlive it. A temporary
// lasts to the end of the full expression, which is enough for a call chained directly onto this
// one.
TXMLAttribute Attribute(const std::u16string& name, const std::u16string& value)
{
    return {name.data(), static_cast<int>(name.size()), value.data(), static_cast<int>(value.size())};
}

} // namespace

TEST(XMLAttribute, IntegersReadTheLeadingNumber)
{
    // Leading whitespace and one sign are accepted, then reading stops at the first character that
    // is not an ASCII digit: "3.9" gives 3 and "0x1F" gives 0. Results beyond 32 bits are clamped,
    // so 2147483648 becomes 2147483647. The lowest value is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const struct
    {
        std::u16string value;
        long expected;
    } cases[] = {
        {u"42", 42},
        {u"-7", -7},
        {u"+5", 5},
        {u"  12", 12},
        {u"\t\n3", 3},
        {u"12abc", 12},
        {u"3.9", 3},
        {u"abc", 0},
        {u"-", 0},
        {u"0x1F", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"-2147483649", -2147483647 - 1},
        {u"99999999999999999999999", 2147483647},
        {u"٣", 0},
    };
    const std::u16string name = u"n";
    for (const auto& c : cases)
    {
        const TXMLAttribute a = Attribute(name, c.value);
        // No case expects -99, so getting it would show that the default was used. A value with
        // text but no number must read as 0, not as the default.
        EXPECT_EQ(a.GetLong(-99), c.expected);
        EXPECT_EQ(a.GetInt(-99), static_cast<int>(c.expected));
    }
    // An empty value gives the default; a value is never terminated in place.
    const std::u16string empty;
    EXPECT_EQ(Attribute(name, empty).GetInt(17), 17);
    EXPECT_EQ(Attribute(name, empty).GetLong(-3), -3);
    const std::u16string digits = u"123456";
    const TXMLAttribute prefix = {name.data(), 1, digits.data(), 3};
    // The value counts 3 of the 6 digits, so reading must stop at the count although more digits
    // follow in memory.
    EXPECT_EQ(prefix.GetInt(0), 123);
    EXPECT_EQ(digits, u"123456");
}

TEST(XMLAttribute, FloatsAreFiniteAndIgnoreTheLocale)
{
    // Out-of-range values are clamped to the largest finite float: 1e39 exceeds FLT_MAX, about
    // 3.4e38, and infinity is treated alike. NaN and text without a number give 0, and 1e-999
    // underflows to 0.
    const struct
    {
        std::u16string value;
        float expected;
    } cases[] = {
        {u"2.5", 2.5f},        {u"-0.125", -0.125f}, {u"1e3", 1000.0f}, {u" 7.5xyz", 7.5f},
        {u".5", 0.5f},         {u"x", 0.0f},         {u"nan", 0.0f},    {u"1e39", FLT_MAX},
        {u"-1e999", -FLT_MAX}, {u"inf", FLT_MAX},    {u"1e-999", 0.0f},
    };
    const std::u16string name = u"f";
    // A locale with a decimal comma must not change how files read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that the earlier one
    // returned.
    const std::string saved = previous == nullptr ? "C" : previous;
    // If this locale is not installed, the call changes nothing and the cases run under the
    // current one; the expected values are the same either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const auto& c : cases)
    {
        EXPECT_EQ(Attribute(name, c.value).GetFloat(-1.0f), c.expected);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Attribute(name, u"").GetFloat(4.5f), 4.5f);
}

TEST(XMLAttribute, FloatsReadAsTheCRuntimeReadsThem)
{
    // Plain decimals take a quicker path than the rest; both must give what strtod gives.
    const char* const cases[] = {"0",
                                 "-0",
                                 "+2.5",
                                 "12.000000",
                                 "3.4028235e38",
                                 "1.17549435e-38",
                                 "1e-40",
                                 "123456789012345678901234567890",
                                 "0.1",
                                 "-.75e+2",
                                 "5.",
                                 "0x1p3",
                                 "-0x10",
                                 "1e",
                                 "2.5e-",
                                 "1e400",
                                 "-1e-400",
                                 "infinity",
                                 "-INF",
                                 "NaN",
                                 "+.",
                                 "4.94e-324",
                                 "340282346638528859811704183484516925440.000000",
                                 "  +7.25e1 tail"};
    const std::u16string name = u"f";
    for (const char* pszCase : cases)
    {
        const std::string text(pszCase);
        // The cases are plain ASCII, so widening them char by char gives correct UTF-16.
        const std::u16string value(text.begin(), text.end());
        // The expected value is strtod's with the two rules of GetFloat applied: NaN becomes 0,
        // and the range is clamped before the cast, since converting a double beyond float's range
        // is undefined. Hex is read as strtod reads it, so "0x1p3" is 8 and "-0x10" is -16, unlike
        // in GetInt.
        const double expected = std::strtod(pszCase, nullptr);
        const float fExpected = std::isnan(expected)
                                    ? 0.0f
                                    : static_cast<float>(std::clamp(expected, -static_cast<double>(FLT_MAX),
                                                                    static_cast<double>(FLT_MAX)));
        const float fRead = Attribute(name, value).GetFloat(-1.0f);
        // Compared separately because -0.0 equals 0.0: for "-0" and "-1e-400" the next check alone
        // would accept a lost sign.
        EXPECT_EQ(std::signbit(fExpected), std::signbit(fRead)) << pszCase;
        EXPECT_EQ(fExpected, fRead) << pszCase;
    }
    // Every float written with "%f" and "%.9g" reads back as strtod reads it.
    std::uint32_t bits = 12345u;
    for (int i = 0; i < 20000; ++i)
    {
        // A fixed start and a step modulo 2^32 give the same bit patterns on each run, so a
        // failure can be repeated.
        bits = bits * 1664525u + 1013904223u;
        float f;
        // Copying the bytes is the defined way to view the bits as a float. Patterns that form an
        // infinity or NaN are skipped, as GetFloat deliberately differs from strtod there.
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            continue;
        char szFixed[400];
        char szShortest[64];
        // The two formats cover different ground: "%f" writes up to 39 digits before the point and
        // turns tiny values into zeros, while "%.9g" keeps enough digits to identify any float and
        // switches to an exponent for large and small ones.
        std::snprintf(szFixed, sizeof szFixed, "%f", static_cast<double>(f));
        std::snprintf(szShortest, sizeof szShortest, "%.9g", static_cast<double>(f));
        for (const char* sz : {szFixed, szShortest})
        {
            const std::string text(sz);
            const std::u16string value(text.begin(), text.end());
            EXPECT_EQ(static_cast<float>(std::strtod(sz, nullptr)), Attribute(name, value).GetFloat(-1.0f))
                << sz;
        }
    }
}

TEST(XMLAttribute, NamesMatchWithoutRegardToCase)
{
    const std::u16string name = u"PosX";
    EXPECT_TRUE(MatchXMLName(u"posx", name.data(), 4));
    EXPECT_TRUE(MatchXMLName("POSX", name.data(), 4));
    EXPECT_FALSE(MatchXMLName("Pos", name.data(), 4));
    EXPECT_FALSE(MatchXMLName("PosXY", name.data(), 4));
    // With a count of 3 the stored "PosX" is just "Pos". A match needs the literal to end exactly
    // where the counted name ends.
    EXPECT_TRUE(MatchXMLName("Pos", name.data(), 3));
    EXPECT_FALSE(MatchXMLName("", name.data(), 4));
    EXPECT_TRUE(MatchXMLName("", name.data(), 0));
    // Names of any length compare safely.
    const std::u16string longName(100000, u'a');
    const std::string longLiteral(100000, 'A');
    EXPECT_TRUE(MatchXMLName(longLiteral.c_str(), longName.data(), static_cast<int>(longName.size())));
    EXPECT_FALSE(MatchXMLName("a", longName.data(), static_cast<int>(longName.size())));
    // Case folding is ASCII only.
    const std::u16string accented = u"É";
    // Both accented letters lie outside ASCII, so the pair stays different although it differs
    // only in case.
    EXPECT_FALSE(MatchXMLName(u"é", accented.data(), 1));
}

TEST(XMLAttribute, FirstAttributeOfANameIsFound)
{
    const std::u16string n1 = u"Index", v1 = u"1", n2 = u"index", v2 = u"2", n3 = u"Rad", v3 = u"";
    const TXMLAttribute attributes[] = {Attribute(n1, v1), Attribute(n2, v2), Attribute(n3, v3)};
    ASSERT_NE(FindXMLAttribute("INDEX", attributes, 3), nullptr);
    // "Index" and "index" both match, and the earlier one wins, giving 1 rather than 2.
    EXPECT_EQ(FindXMLAttribute("INDEX", attributes, 3)->GetInt(0), 1);
    EXPECT_EQ(FindXMLAttribute(u"rad", attributes, 3), &attributes[2]);
    EXPECT_EQ(FindXMLAttribute("Color", attributes, 3), nullptr);
    EXPECT_TRUE(HasXMLAttribute("rad", attributes, 3));
    EXPECT_TRUE(HasXMLAttribute(u"Index", attributes, 3));
    // "Rad" is the third entry, so a count of 2 must hide it.
    EXPECT_FALSE(HasXMLAttribute("Rad", attributes, 2));
    EXPECT_FALSE(HasXMLAttribute("Index", nullptr, 0));
    // The cast picks the char overload; a bare nullptr would fit the char16_t one equally well. A
    // null name finds nothing.
    EXPECT_EQ(FindXMLAttribute(static_cast<const char*>(nullptr), attributes, 3), nullptr);
}

// Names that begin alike but differ in length never stand in for each other, whichever comes first.
TEST(XMLAttribute, ANameIsFoundOnlyAtItsOwnLength)
{
    const std::u16string n1 = u"SizeSpread", n2 = u"Size", n3 = u"S", v = u"1";
    const TXMLAttribute attributes[] = {Attribute(n1, v), Attribute(n2, v), Attribute(n3, v)};
    // "SizeSpread" comes first and starts with the wanted name, so a plain prefix comparison would
    // return the wrong entry.
    EXPECT_EQ(FindXMLAttribute("size", attributes, 3), &attributes[1]);
    EXPECT_EQ(FindXMLAttribute(u"SIZESPREAD", attributes, 3), &attributes[0]);
    EXPECT_EQ(FindXMLAttribute("s", attributes, 3), &attributes[2]);
    EXPECT_EQ(FindXMLAttribute("Siz", attributes, 3), nullptr);
    EXPECT_EQ(FindXMLAttribute("SizeSpreadX", attributes, 3), nullptr);
    EXPECT_EQ(FindXMLAttribute("", attributes, 3), nullptr);
    const std::u16string empty;
    const TXMLAttribute unnamed[] = {Attribute(empty, v)};
    // An empty name matches an attribute whose own name is empty, and no other.
    EXPECT_EQ(FindXMLAttribute("", unnamed, 1), &unnamed[0]);
}

TEST(XMLAttribute, TextBecomesAUtf8String)
{
    const std::u16string text = u"Zoë 東京 \U0001F600";
    String out("old");
    // The old content is replaced, not appended to. The last character takes two UTF-16 units and
    // becomes one four-byte sequence.
    EXPECT_EQ(XMLTextToString(text.data(), static_cast<int>(text.size()), out), 1);
    EXPECT_STREQ(out.c_str(), "Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80");
    // Only the counted part; a lone surrogate is replaced.
    const std::u16string broken = u"a\xD800"
                                  u"b\xDC00";
    // The four units are a, a high surrogate, b and a low surrogate, and each surrogate becomes
    // the three bytes of U+FFFD. The literals are split before the b because it is a hex digit and
    // would otherwise extend the escape.
    XMLTextToString(broken.data(), 4, out);
    EXPECT_STREQ(out.c_str(), "a\xEF\xBF\xBD"
                              "b\xEF\xBF\xBD");
    XMLTextToString(text.data(), 0, out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(XMLAttribute, EveryCodePointWidthEncodesAtItsBoundaries)
{
    struct Case
    {
        std::u16string units;
        std::string utf8;
    };
    // The cases sit on both sides of each change in length: U+007F takes one byte and U+0080 two,
    // U+07FF two and U+0800 three, U+FFFF three and U+10000 four. U+D7FF and U+E000 are the
    // neighbours of the surrogate range. The NUL is built by count, since a string made from a
    // literal would end before it.
    const Case cases[] = {
        {u"", ""},
        {std::u16string(1, u'\0'), std::string(1, '\0')},
        {u"\x7F", "\x7F"},
        {u"\x80", "\xC2\x80"},
        {u"\x7FF", "\xDF\xBF"},
        {u"\x800", "\xE0\xA0\x80"},
        {u"\xD7FF", "\xED\x9F\xBF"},
        {u"\xE000", "\xEE\x80\x80"},
        {u"\xFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Surrogates without their partner, or in the wrong order, become U+FFFD one by one.
        {u"\xDBFF", "\xEF\xBF\xBD"},
        {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\xD800x", "\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases)
    {
        const std::string utf8 = XMLTextToUtf8(c.units.data(), static_cast<int>(c.units.size()));
        EXPECT_EQ(c.utf8, utf8) << "case of " << c.units.size() << " units starting "
                                << (c.units.empty() ? 0 : static_cast<unsigned>(c.units[0]));
    }
    // Null text gives an empty string even when the count says 3.
    EXPECT_EQ("", XMLTextToUtf8(nullptr, 3));
}
