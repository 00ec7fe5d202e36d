/*
 * Checks reading, seeking and telling on the three kinds of data source: a memory block, a whole
 * file and a range of a file. The tests work on ten-byte contents, so each expected position can
 * be counted by hand. They also pin where the kinds differ: a memory source clamps a seek that
 * goes too far, while a file range refuses it.
 */
#include "audioengine/tests/AudTestSupport.h"

#include "testkit/TempDir.h"

namespace
{

using audtest::EngineTest;

// One row of the table: either a read or a seek, with the result and the position expected after
// it.
struct MemoryStep
{
    const char* what;
    int seekWhence; // -1: a read
    std::int64_t seekOffset;
    std::int64_t readSize;
    std::int64_t readCount;
    std::int64_t expectedResult;
    std::int64_t expectedPosition;
};

// Reads and seeks over a 10-byte block, one after another.
TEST_F(EngineTest, MemorySourceReadsAndSeeksAsATable)
{
    // The rows share one source and each starts where the one before stopped, so their order
    // matters. Ten bytes hold two whole 4-byte elements, which leaves position 8; the next read
    // finds only 2 bytes, returns 0 and does not move; single bytes then take it to 10.
    const MemoryStep steps[] = {
        {"two whole 4-byte elements of five", -1, 0, 4, 5, 2, 8},
        {"less than one element left", -1, 0, 4, 5, 0, 8},
        {"two single bytes remain", -1, 0, 1, 5, 2, 10},
        {"end", 2, 0, 0, 0, 0, 10},
        {"5 before the end", 2, -5, 0, 0, 0, 5},
        {"past the end clamps", 2, 5, 0, 0, 0, 10},
        {"before the start clamps", 0, -3, 0, 0, 0, 0},
        {"from the current position", 1, 4, 0, 0, 0, 4},
        {"three 2-byte elements", -1, 0, 2, 3, 3, 10},
        {"unknown whence keeps the place", 9, 3, 0, 0, 0, 10},
    };
    AudDataSource* source = audtest::MemorySourceOver("0123456789");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(AudDataSourceFlags(source), 3);
    char buffer[32];
    for (const MemoryStep& step : steps)
    {
        // A negative whence marks a read, since the seeks in the table use values from 0 up.
        const std::int64_t result = step.seekWhence < 0
                                        ? AudDataSourceRead(source, buffer, step.readSize, step.readCount)
                                        : AudDataSourceSeek(source, step.seekOffset, step.seekWhence);
        EXPECT_EQ(result, step.expectedResult) << step.what;
        EXPECT_EQ(AudDataSourceTell(source), step.expectedPosition) << step.what;
    }
    AudDataSourceRelease(source);
}

TEST_F(EngineTest, MemoryBlockFromAnEmptySourceIsEmpty)
{
    AudDataSource* empty = audtest::MemorySourceOver("");
    AudMemory* block = AudMemoryCreateFromDataSource(empty);
    // An empty source must give a real block of size 0, so that null can be told apart as failure.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(AudMemoryGetSize(block), 0);
    AudMemoryRelease(block);
    AudDataSourceRelease(empty);
    const std::string big(10000, 'x');
    AudDataSource* source = audtest::MemorySourceOver(big);
    block = AudMemoryCreateFromDataSource(source);
    ASSERT_NE(block, nullptr);
    // The length is passed explicitly because the block holds raw bytes with no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(AudMemoryGetData(block)), 10000), big);
    AudMemoryRelease(block);
    AudDataSourceRelease(source);
}

TEST_F(EngineTest, FileSourceSeeksAndTells)
{
    testkit::TempDir dir;
    const auto path = dir.WriteFile("bytes.bin", "abcdefghij").string();
    EXPECT_EQ(AudDataSourceCreateFile((dir.Path() / "missing").string().c_str()), nullptr);
    AudDataSource* file = AudDataSourceCreateFile(path.c_str());
    ASSERT_NE(file, nullptr);
    char c = 0;
    EXPECT_EQ(AudDataSourceSeek(file, 3, 0), 0);
    // A whence of 7 is unknown: the call still returns 0, but the position stays at 3, so the next
    // byte read is 'd'.
    EXPECT_EQ(AudDataSourceSeek(file, 100, 7), 0);
    EXPECT_EQ(AudDataSourceTell(file), 3);
    EXPECT_EQ(AudDataSourceRead(file, &c, 1, 1), 1);
    EXPECT_EQ(c, 'd');
    // One byte before the end of ten is position 9, the 'j'.
    EXPECT_EQ(AudDataSourceSeek(file, -1, 2), 0);
    EXPECT_EQ(AudDataSourceRead(file, &c, 1, 1), 1);
    EXPECT_EQ(c, 'j');
    AudDataSourceRelease(file);
}

// Reads and seeks of a range never leave it, whatever the file holds around it.
TEST_F(EngineTest, FileRangeStaysInsideItsRange)
{
    testkit::TempDir dir;
    const auto path = dir.WriteFile("bytes.bin", "abcdefghij").string();
    // A negative length is refused outright.
    EXPECT_EQ(AudDataSourceCreateFileRange(path.c_str(), 2, -1), nullptr);
    // Offset 2 and length 4 cover "cdef"; positions are counted from the start of the range, not
    // of the file.
    AudDataSource* range = AudDataSourceCreateFileRange(path.c_str(), 2, 4);
    ASSERT_NE(range, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(AudDataSourceRead(range, buffer, 1, 16), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(AudDataSourceRead(range, buffer, 1, 16), 0);
    // A seek beyond the range's end fails with -1 instead of clamping.
    EXPECT_EQ(AudDataSourceSeek(range, 5, 0), -1);
    EXPECT_EQ(AudDataSourceSeek(range, 1, 0), 0);
    EXPECT_EQ(AudDataSourceTell(range), 1);
    // From position 1 the bytes "def" are left, which is one whole 2-byte element; the odd byte is
    // not consumed and the position becomes 3.
    EXPECT_EQ(AudDataSourceRead(range, buffer, 2, 5), 1);
    EXPECT_EQ(std::string(buffer, 2), "de");
    // 3 - 4 would land before the range's start, so the seek is refused.
    EXPECT_EQ(AudDataSourceSeek(range, -4, 1), -1);
    EXPECT_EQ(AudDataSourceSeek(range, -1, 2), 0);
    EXPECT_EQ(AudDataSourceRead(range, buffer, 1, 5), 1);
    EXPECT_EQ(buffer[0], 'f');
    AudDataSourceRelease(range);
    // Length 0 means an open range that runs to the end of the file: from offset 7 that is "hij",
    // three bytes.
    AudDataSource* open = AudDataSourceCreateFileRange(path.c_str(), 7, 0);
    EXPECT_EQ(AudDataSourceRead(open, buffer, 1, 16), 3);
    // An open range does not accept a seek from the end.
    EXPECT_EQ(AudDataSourceSeek(open, 0, 2), -1);
    AudDataSourceRelease(open);
}

} // namespace
