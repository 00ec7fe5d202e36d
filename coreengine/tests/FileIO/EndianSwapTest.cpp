#include "coreengine/FileIO/EndianSwap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace
{

class EndianSwapTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ(Swap16(m_bytes.data(), 1), m_bytes.data() + 2);
    EXPECT_EQ(Swap64(m_bytes.data() + 4, 1), m_bytes.data() + 12);
    EXPECT_EQ(m_bytes, (Bytes{3, 4, 2, 1, 12, 11, 10, 9, 5, 6, 7, 8}));
    EXPECT_EQ(Swap16(m_bytes.data(), 0), m_bytes.data());
}

TEST_F(EndianSwapTest, LayoutWithGroupSwapsEachItem)
{
    gSwapBytes = 1;
    const char* end = nullptr;
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2(s2c)i", 1, &end), m_bytes.data() + 12);
    EXPECT_EQ(m_bytes, (Bytes{2, 1, 3, 4, 6, 5, 7, 8, 12, 11, 10, 9}));
    EXPECT_STREQ(end, "2(s2c)i") << "the string's end closed the pass";
}

TEST_F(EndianSwapTest, LayoutWalkCoversTheRecordEvenWithoutSwapping)
{
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2(s2c)i", 1), m_bytes.data() + 12);
    EXPECT_EQ(m_bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(EndianSwapTest, LayoutEdgeCases)
{
    gSwapBytes = 1;
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "i", 0), m_bytes.data());
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "0(i)2c", 1), m_bytes.data() + 2)
        << "empty group skipped";
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "2c xyz 2c", 2), m_bytes.data() + 8);
    const char* end = nullptr;
    EXPECT_EQ(SwapByLayout(m_bytes.data(), nullptr, "4c)rest", 1, &end), m_bytes.data() + 4);
    EXPECT_STREQ(end, "rest");
    EXPECT_EQ(m_bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

} // namespace
