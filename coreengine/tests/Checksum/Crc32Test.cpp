/*
 * Checks the CRC-32 code against zlib and the standard check value, first one computation path at
 * a time and then through the public functions. The parameterised tests run each path on the raw
 * register, which starts as all ones and is inverted at the end. The later tests cover the
 * one-shot calls, the running sum, which must begin with CRC32Begin, continuing from a finished
 * sum, the choice of path by length, and bit reflection. Random input comes from fixed seeds, so
 * failures repeat.
 */
#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Checksum/Crc32Kernels.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// The array also holds a terminating zero, so callers pass a length of 9 to leave it out.
const char kCheckInput[] = "123456789";
constexpr std::uint32_t kCheckValue = 0xCBF43926u;

// Keeps the low byte of each generator output; the same seed and count give the same bytes.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes)
    {
        byte = static_cast<std::uint8_t>(engine());
    }
    return bytes;
}

std::uint32_t ZlibCrc(const std::uint8_t* data, std::size_t length)
{
    return static_cast<std::uint32_t>(crc32_z(0, data, length));
}

// Turns the raw register update into a finished CRC. With no bytes the register stays all ones,
// and inverting it gives 0.
std::uint32_t CrcAlong(Crc32Path path, const std::uint8_t* data, std::size_t length)
{
    return ~Crc32RegisterUpdate(path, 0xFFFFFFFFu, data, length);
}

// Lengths around every boundary of the kernels: the 8-byte slices, the 16-byte lanes, the 64-byte
// blocks, the switch to carry-less multiply, and large buffers.
std::vector<std::size_t> InterestingLengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
    {
        lengths.push_back(n);
    }
    for (std::size_t n : {511u, 512u, 513u, 1000u, 4095u, 4096u, 4097u, 65536u + 13u, 1048576u})
    {
        lengths.push_back(n);
    }
    return lengths;
}

class Crc32PathTest : public ::testing::TestWithParam<Crc32Path>
{
protected:
    // A skip in SetUp also keeps the test body from running, so the carry-less path is not called
    // on a processor without it.
    void SetUp() override
    {
        if (GetParam() == Crc32Path::CarrylessMultiply && !Crc32CarrylessMultiplyAvailable())
        {
            GTEST_SKIP() << "this processor has no carry-less multiply";
        }
    }
};

TEST_P(Crc32PathTest, CheckValue)
{
    const auto* digits = reinterpret_cast<const std::uint8_t*>(kCheckInput);
    EXPECT_EQ(kCheckValue, CrcAlong(GetParam(), digits, 9));
    EXPECT_EQ(0u, CrcAlong(GetParam(), digits, 0));
}

TEST_P(Crc32PathTest, EqualsZlibOnRandomBuffersAtEveryAlignment)
{
    // The 16 spare bytes leave room for the offsets: the longest run, 1048576 bytes from offset
    // 15, ends one byte before the buffer does.
    const std::vector<std::uint8_t> bytes = RandomBytes(1048576 + 16, 1234);
    for (std::size_t length : InterestingLengths())
    {
        // Leaves out the two longest lengths, 65549 and 1048576, for the path that works bit by
        // bit.
        if (GetParam() == Crc32Path::Bitwise && length > 5000)
        {
            continue;
        }
        for (std::size_t offset : {0u, 1u, 7u, 15u})
        {
            ASSERT_EQ(ZlibCrc(bytes.data() + offset, length),
                      CrcAlong(GetParam(), bytes.data() + offset, length))
                << "length " << length << " offset " << offset;
        }
    }
}

TEST_P(Crc32PathTest, PiecesGiveTheSameSumAsTheWhole)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(200000, 99);
    const std::uint32_t whole = ZlibCrc(bytes.data(), bytes.size());
    std::mt19937 engine(7);
    for (std::size_t maxPiece : {9u, 200u, 5000u})
    {
        // The raw register is carried from piece to piece and inverted only after the last one;
        // inverting it in between would change the sum.
        std::uint32_t reg = 0xFFFFFFFFu;
        for (std::size_t at = 0; at < bytes.size();)
        {
            // Sizes run from 0 to maxPiece, cut to what is left. A piece of 0 bytes is possible
            // and must leave the register as it was.
            const std::size_t piece = std::min<std::size_t>(engine() % (maxPiece + 1), bytes.size() - at);
            reg = Crc32RegisterUpdate(GetParam(), reg, bytes.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(whole, ~reg) << "pieces of up to " << maxPiece;
    }
}

// Gives each parameter a readable test name. GoogleTest needs these to be unique within the suite,
// so a new path needs its own case: two that fell through to "Unknown" would clash.
std::string PathName(const ::testing::TestParamInfo<Crc32Path>& param)
{
    switch (param.param)
    {
    case Crc32Path::Bitwise:
        return "Bitwise";
    case Crc32Path::ByteTable:
        return "ByteTable";
    case Crc32Path::SlicingBy8:
        return "SlicingBy8";
    case Crc32Path::CarrylessMultiply:
        return "CarrylessMultiply";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Crc32, Crc32PathTest,
                         ::testing::Values(Crc32Path::Bitwise, Crc32Path::ByteTable, Crc32Path::SlicingBy8,
                                           Crc32Path::CarrylessMultiply),
                         PathName);

TEST(Crc32, PublicFunctionsOnTheCheckValue)
{
    BuildCRC32Table();
    EXPECT_EQ(kCheckValue, ComputeCRC32(kCheckInput, 9));
    EXPECT_EQ(kCheckValue, ComputeCRC32Bitwise(kCheckInput, 9));
    EXPECT_EQ(0u, ComputeCRC32(kCheckInput, 0));
    EXPECT_EQ(0u, ComputeCRC32(nullptr, 0));
    EXPECT_EQ(0u, ComputeCRC32(nullptr, 100)) << "a null buffer counts as no bytes";
    EXPECT_EQ(0u, ComputeCRC32Bitwise(nullptr, 100));

    // The running sum is kept between calls, so Begin must come first to clear it; 4 and then 5
    // bytes must match the one-shot result.
    CRC32Begin();
    CRC32Update(kCheckInput, 4);
    CRC32Update(kCheckInput + 4, 5);
    EXPECT_EQ(kCheckValue, CRC32End());
}

TEST(Crc32, RunningSumContinuesAfterEnd)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(10000, 5);
    CRC32Begin();
    EXPECT_EQ(0u, CRC32End());
    CRC32Update(bytes.data(), 3000);
    // End only reads the sum: the next 7000 bytes extend the first 3000, and the second End covers
    // all 10000.
    EXPECT_EQ(ZlibCrc(bytes.data(), 3000), CRC32End());
    CRC32Update(bytes.data() + 3000, 7000);
    EXPECT_EQ(ZlibCrc(bytes.data(), bytes.size()), CRC32End());

    CRC32Begin();
    EXPECT_EQ(0u, CRC32End()) << "Begin starts a new sum";
}

TEST(Crc32, ContinueExtendsAFinishedCrc)
{
    const std::vector<std::uint8_t> bytes = RandomBytes(70000, 11);
    // At split 0 the head is 0, the CRC of no bytes, and the tail is the whole buffer. At 70000
    // the tail is empty and the head must come back unchanged.
    for (std::size_t split : {0u, 1u, 127u, 128u, 4096u, 69999u, 70000u})
    {
        const std::uint32_t head = ComputeCRC32(bytes.data(), split);
        EXPECT_EQ(ZlibCrc(bytes.data(), bytes.size()),
                  ContinueCRC32(head, bytes.data() + split, bytes.size() - split))
            << split;
    }
}

TEST(Crc32, DispatchUsesCarrylessMultiplyOnlyForLongRuns)
{
    EXPECT_NE(Crc32Path::CarrylessMultiply, Crc32ChoosePath(kCrc32CarrylessMultiplyMinLength - 1));
    // Seven bytes do not fill one 8-byte slice.
    EXPECT_EQ(Crc32Path::ByteTable, Crc32ChoosePath(7));
    const Crc32Path longRun = Crc32ChoosePath(kCrc32CarrylessMultiplyMinLength);
    // Without processor support a long run falls back to slicing by 8, so the expected path
    // depends on the machine.
    EXPECT_EQ(Crc32CarrylessMultiplyAvailable() ? Crc32Path::CarrylessMultiply : Crc32Path::SlicingBy8,
              longRun);
}

// The lowest n bits are mirrored: for n = 8, bit 0 moves to bit 7, so 1 becomes 0x80. The 32-bit
// case turns the CRC-32 polynomial into its reflected form.
TEST(Crc32, ReflectBits)
{
    struct Case
    {
        std::uint32_t value;
        unsigned int n;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1u, 8, 0x80u},
        {0x80000000u, 32, 1u},
        {0x1FFu, 8, 0xFFu}, // bits above n are dropped
        {0x04C11DB7u, 32, 0xEDB88320u},
        {0xFFu, 0, 0u},
        {1u, 1, 1u},
        {0x80000000u, 40, 1u}, // counts above 32 are taken as 32
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ReflectBits(c.value, c.n)) << std::hex << c.value << " " << std::dec << c.n;
    }
}

} // namespace
