/*
 * Checks which float bit patterns count as invalid, and that on-screen debug texts are stored by
 * value.
 */
#include "coreengine/Diagnostics/ScreenDebugText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

TEST(ScreenDebugText, InvalidFloatsAreTheDefaultNaNAndMinusInfinity)
{
    const float minusInfinity = -std::numeric_limits<float>::infinity();
    float defaultNaN;
    // Copied in as bits, so that sign and payload are exactly these. The quiet NaN below has the
    // sign bit clear and is not reported.
    const std::uint32_t bits = 0xFFC00000u;
    std::memcpy(&defaultNaN, &bits, sizeof bits);
    EXPECT_TRUE(IsInvalidFloat(&minusInfinity));
    EXPECT_TRUE(IsInvalidFloat(&defaultNaN));
    const float plusInfinity = std::numeric_limits<float>::infinity();
    const float quietNaN = std::numeric_limits<float>::quiet_NaN(); // 0x7FC00000
    const float zero = 0.0f;
    EXPECT_FALSE(IsInvalidFloat(&plusInfinity));
    EXPECT_FALSE(IsInvalidFloat(&quietNaN));
    EXPECT_FALSE(IsInvalidFloat(&zero));
}

TEST(ScreenDebugText, TextsAreKeptAsCopies)
{
    // The list is global and may already hold texts, so the test works relative to this size and
    // restores it at the end.
    const int before = gScreenDebugTexts.GetSize();
    String text = "fps 60";
    AddScreenDebugText(text);
    text = "changed";
    ASSERT_EQ(before + 1, gScreenDebugTexts.GetSize());
    EXPECT_STREQ("fps 60", gScreenDebugTexts[before].c_str());
    gScreenDebugTexts.Resize(before);
}

} // namespace
