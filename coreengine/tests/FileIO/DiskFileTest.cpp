/*
 * Tests the disk file wrapper on a real file of 20 known bytes in a temporary folder. Operations
 * return 1 or 0, and reads and writes can report the byte count separately, which is how the end
 * of the file is told from an error.
 */
#include "coreengine/FileIO/DiskFile.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

namespace
{

class DiskFileTest : public ::testing::Test
{
protected:
    DiskFileTest() { m_path = m_dir.WriteFile("file.bin", "0123456789abcdefghij").string(); }

    testkit::TempDir m_dir;
    std::string m_path;
};

TEST_F(DiskFileTest, OpenFlags)
{
    CDiskFile file;
    // If write took effect as well, the file would be truncated; the last check of this test would
    // show it.
    EXPECT_EQ(file.Open(m_path.c_str(), CDiskFile::kRead | CDiskFile::kWrite), 1); // read wins
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, '0');
    EXPECT_EQ(file.Write("x", 1), 0);
    // The failed open also drops the file that was open before.
    EXPECT_EQ(file.Open(m_path.c_str(), 0), 0);
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(file.Open(nullptr, CDiskFile::kRead), 0);
    EXPECT_EQ(file.Open(m_dir.Path().string().c_str(), CDiskFile::kRead), 0) << "a folder is not a file";
    EXPECT_EQ(testkit::ReadWholeFile(m_path), "0123456789abcdefghij");
}

TEST_F(DiskFileTest, ReadingAtTheEndSucceedsWithNothingRead)
{
    CDiskFile file(m_path.c_str(), CDiskFile::kRead);
    char buffer[32];
    unsigned count = 99;
    // Asks for 32 bytes and gets the 20 there are, which still counts as success.
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), &count), 1);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), &count), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(DiskFileTest, GetSizeKeepsThePosition)
{
    CDiskFile file(m_path.c_str(), CDiskFile::kRead);
    // Offset 10 holds 'a', so the read below shows whether GetSize moved the position.
    ASSERT_EQ(file.Seek(10, SEEK_SET), 1);
    std::uint32_t size = 0;
    ASSERT_EQ(file.GetSize(&size), 1);
    EXPECT_EQ(size, 20u);
    char c = 0;
    ASSERT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, 'a');
}

TEST_F(DiskFileTest, EveryOperationFailsWithoutAFile)
{
    CDiskFile file;
    char c = 0;
    std::uint32_t size = 0;
    EXPECT_EQ(file.Read(&c, 1), 0);
    EXPECT_EQ(file.Write(&c, 1), 0);
    EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
    EXPECT_EQ(file.GetSize(&size), 0);
    EXPECT_EQ(file.Close(), 0);
}

TEST_F(DiskFileTest, WriteCreatesOrTruncatesAndCloseIsOnce)
{
    {
        // Opening for writing empties the file, so "new" is not followed by the old bytes from the
        // fourth on.
        CDiskFile file(m_path.c_str(), CDiskFile::kWrite);
        unsigned count = 0;
        EXPECT_EQ(file.Write("new", 3, &count), 1);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(file.Close(), 1);
        EXPECT_EQ(file.Close(), 0);
    } // the destructor must not close again
    EXPECT_EQ(testkit::ReadWholeFile(m_path), "new");
}

} // namespace
