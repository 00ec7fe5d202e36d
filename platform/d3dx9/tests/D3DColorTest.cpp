/*
 * Checks that D3DCOLOR_XRGB packs opaque alpha above red, green, blue.
 */
#include "platform/d3dx9/D3DX9Math.h"

#include <gtest/gtest.h>

TEST(D3DColor, PlaceholderCompiles) { EXPECT_EQ(D3DCOLOR_XRGB(1, 2, 3), 0xFF010203u); }
