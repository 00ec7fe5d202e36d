/*
 * Checks that each %d in a trophy text gives way to the value, that %% becomes one percent sign,
 * that other conversions stay as text, and that the output is cut to the buffer.
 */
#include "coreengine/Localization/TrophyTextFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

std::u16string Format(std::u16string_view text, int value, std::size_t capacity = 256)
{
    // The # filler makes a missing terminator visible, since the copy from c_str() would run on
    // into it.
    std::u16string buffer(capacity, u'#');
    FormatTrophyText(text, value, buffer.data(), capacity);
    return std::u16string(buffer.c_str());
}

TEST(TrophyTextFormat, PutsTheValueInPlaceOfEveryCount)
{
    EXPECT_EQ(Format(u"%d Slides", 12), u"12 Slides");
    EXPECT_EQ(Format(u"Get %d of %d", 3), u"Get 3 of 3");
    EXPECT_EQ(Format(u"No count", 3), u"No count");
    EXPECT_EQ(Format(u"%d", -7), u"-7");
    EXPECT_EQ(Format(u"%d", INT_MIN), u"-2147483648");
    EXPECT_EQ(Format(u"100%% done", 1), u"100% done");
}

// Translated texts are data: a printf conversion in them must come out as plain text.
TEST(TrophyTextFormat, OtherConversionsAreCopiedAsText)
{
    EXPECT_EQ(Format(u"%s %ls %n %x %p %99999d %", 5), u"%s %ls %n %x %p %99999d %");
}

TEST(TrophyTextFormat, CutsLongTextsToTheBufferWithoutSplittingAPair)
{
    EXPECT_EQ(Format(u"%d Slides", 12345, 6), u"12345");
    // The last character takes two UTF-16 units, so the text needs 5 with its terminator. In 4
    // only half the pair would fit, and both halves are dropped.
    EXPECT_EQ(Format(u"ab\U0001F600", 0, 4), u"ab");
    EXPECT_EQ(Format(u"ab\U0001F600", 0, 5), u"ab\U0001F600");
    EXPECT_EQ(Format(u"anything", 0, 1), u"");
}

} // namespace
