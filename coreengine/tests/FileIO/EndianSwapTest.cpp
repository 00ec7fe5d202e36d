/*
 * Checks the byte-swapping routines and the layout walker that calls them for a string such as
 * "2(s2c)i". A global flag switches swapping on. While it is clear, the swap routines return their
 * pointer unchanged, so the walker moves on only over skipped bytes.
 */
#include "coreengine/FileIO/EndianSwap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace
{

class EndianSwapTest : public ::testing::Test
{
protected:
    // The flag is global, so it is cleared here for whichever test runs next.
    ~EndianSwapTest() override { gSwapBytes = 0; }
    using Bytes = std::array<std::uint8_t, 12>;
    Bytes m_bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

TEST_F(EndianSwapTest, SwapsOnlyWhileTheFlagIsSet)
{
    EXPECT_EQ(Swap32(m_bytes.data(), 2), m_bytes.data());
    EXPECT_EQ(m_bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    gSwapBytes = 1;
    EXPECT_EQ(Swap32(m_bytes.data(), 2), m_bytes.data() + 8);
    EXPECT_EQ(m_bytes, (Bytes{4, 3, 2, 1, 8, 7, 6, 5, 9, 10, 11, 12}));
    // Works on the result of the swap before: 4, 3 becomes 3, 4. The 64-bit swap then reverses the
    // last eight bytes.
    EXPECT_EQ(Swap16(m_bytes.data(), 1), m_bytes.data() + 2);
    EXPECT_EQ(Swap64(m_bytes.data() + 4, 1), m_bytes.data() + 12);
    EXPECT_EQ(m_bytes, (Bytes{3, 4, 2, 1, 12, 11, 10, 9, 5, 6, 7, 8}));
    EXPECT_EQ(Swap16(m_bytes.data(), 0), m_bytes.data());
}

TEST_F(EndianSwapTest, LayoutWithGroupSwapsEachItem)
{
    gSwapBytes = 1;
    const char* end = nullptr;
    // Two groups of one short and two skipped bytes, then an int: 2 * (2 + 2) + 4 = 12. The shorts
    // and the int are reversed, while 3, 4 and 7, 8 stay.
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2(s2c)i", 1, &end), m_bytes.data() + 12);
    EXPECT_EQ(m_bytes, (Bytes{2, 1, 3, 4, 6, 5, 7, 8, 12, 11, 10, 9}));
    EXPECT_STREQ(end, "2(s2c)i") << "the string's end closed the pass";
}

TEST_F(EndianSwapTest, WithoutSwappingTheLayoutChangesNothingAndAdvancesOnlyOverSkipBytes)
{
    const char* end = nullptr;
    // Only the two skipped bytes of each group count: 2 * 2 = 4.
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2(s2c)i", 1, &end), m_bytes.data() + 4);
    EXPECT_EQ(m_bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_STREQ(end, "2(s2c)i");
}

// Where the walk ends for each layout, with the flag clear and set: the swap routines return p
// unchanged when nothing is swapped, and the walk goes on from what they return.
TEST_F(EndianSwapTest, LayoutWalkEndsWhereTheSwapRoutinesLeaveIt)
{
    struct Case
    {
        const char* layout;
        int repeat;
        std::ptrdiff_t endWithoutSwapping;
        std::ptrdiff_t endWithSwapping;
    };
    // Columns are layout, repeat, end without and end with swapping. For example "2(c)f" skips 2
    // bytes, and the float adds 4 only when swapped: 2 and 6. Spaces and unknown letters take no
    // bytes, so "2c xyz 2c" twice gives 2 * 4 = 8.
    const Case cases[] = {
        {"2(s2c)i", 1, 4, 12}, {"i", 1, 0, 4},     {"3s", 1, 0, 6},        {"q", 1, 0, 8},
        {"4c", 2, 8, 8},       {"c s c", 1, 2, 4}, {"0(i)2c", 1, 2, 2},    {"2(c)f", 1, 2, 6},
        {"d", 1, 0, 8},        {"", 3, 0, 0},      {"2c xyz 2c", 2, 8, 8},
    };
    for (const Case& c : cases)
    {
        for (int swap : {0, 1})
        {
            gSwapBytes = swap;
            // A new copy for each run, so an earlier swap cannot affect the comparison.
            Bytes bytes = m_bytes;
            const auto* end =
                static_cast<std::uint8_t*>(SwapByLayout(bytes.data(), nullptr, c.layout, c.repeat));
            EXPECT_EQ(end - bytes.data(), swap == 0 ? c.endWithoutSwapping : c.endWithSwapping)
                << '"' << c.layout << "\" x" << c.repeat << ", gSwapBytes " << swap;
            if (swap == 0)
            {
                EXPECT_EQ(bytes, m_bytes) << c.layout;
            }
        }
    }
}

TEST_F(EndianSwapTest, LayoutEdgeCases)
{
    gSwapBytes = 1;
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "i", 0), m_bytes.data());
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "0(i)2c", 1), m_bytes.data() + 2)
        << "empty group skipped";
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2c xyz 2c", 2), m_bytes.data() + 8);
    const char* end = nullptr;
    // A closing bracket without an opening one ends the pass, and the end pointer is set just
    // behind it.
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "4c)rest", 1, &end), m_bytes.data() + 4);
    EXPECT_STREQ(end, "rest");
    // Unchanged although swapping is on: each int here is repeated zero times, and the rest is
    // skipped bytes.
    EXPECT_EQ(m_bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

} // namespace
