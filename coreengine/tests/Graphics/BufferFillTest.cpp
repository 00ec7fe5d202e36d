/*
 * Runs FillBufferRange against an in-memory buffer that offers just the Lock and Unlock calls it
 * needs. The tests cover the copy at an offset, the flags passed on, and the two cases that must
 * return false without copying.
 */
#include "coreengine/Graphics/BufferFill.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace
{

// A buffer of eight bytes that keeps the last lock asked of it and can refuse locks.
struct FakeBuffer
{
    std::array<std::uint8_t, 8> bytes{};
    bool refuses = false;
    bool locked = false;
    UINT lockedOffset = 0;
    DWORD lockedFlags = 0;

    // The length is ignored, so a test must itself keep offset plus size within the eight bytes.
    int Lock(UINT offset, UINT, void** ppData, DWORD flags)
    {
        if (refuses)
            return 0;
        locked = true;
        lockedOffset = offset;
        lockedFlags = flags;
        *ppData = bytes.data() + offset;
        return 1;
    }
    int Unlock()
    {
        locked = false;
        return 1;
    }
};

TEST(FillBufferRange, CopiesIntoTheLockedRangeAndUnlocks)
{
    FakeBuffer buffer;
    const std::uint8_t data[3] = {7, 8, 9};
    EXPECT_TRUE(FillBufferRange(&buffer, 4, data, sizeof(data), 0x2000u));
    EXPECT_EQ((std::array<std::uint8_t, 8>{0, 0, 0, 0, 7, 8, 9, 0}), buffer.bytes);
    EXPECT_EQ(4u, buffer.lockedOffset);
    EXPECT_EQ(0x2000u, buffer.lockedFlags);
    EXPECT_FALSE(buffer.locked);
}

TEST(FillBufferRange, NoBufferOrARefusedLockCopiesNothing)
{
    const std::uint8_t data[2] = {1, 2};
    // The cast names the buffer type, which a bare nullptr could not give the template.
    EXPECT_FALSE(FillBufferRange(static_cast<FakeBuffer*>(nullptr), 0, data, sizeof(data), 0));
    FakeBuffer buffer;
    buffer.refuses = true;
    EXPECT_FALSE(FillBufferRange(&buffer, 0, data, sizeof(data), 0));
    EXPECT_EQ((std::array<std::uint8_t, 8>{}), buffer.bytes);
}

} // namespace
