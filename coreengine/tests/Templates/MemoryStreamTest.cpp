/*
 * Checks a byte stream of fixed size that clamps reads, writes and positions to its end. Later
 * tests cover who owns the data: resized, copied and attached blocks belong to the stream, while
 * one registered shared block is let go without being freed. The fixture registers that block
 * before each of its tests and withdraws it afterwards.
 */
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
CMemoryStream StreamOf(const char* bytes)
{
    CMemoryStream stream;
    // The size has to be set first because Write never enlarges the stream. The final SetPosition
    // lets callers read from the first byte.
    stream.SetSize(std::strlen(bytes));
    stream.Write(bytes, std::strlen(bytes));
    stream.SetPosition(0);
    return stream;
}
} // namespace

TEST(MemoryStream, ReadsAreClampedAtTheEnd)
{
    CMemoryStream stream;
    ASSERT_EQ(1, stream.SetSize(4));
    EXPECT_EQ(4u, stream.Write("wxyz", 4));
    stream.SetPosition(0);
    char buffer[10] = {};
    EXPECT_EQ(4u, stream.Read(buffer, 10));
    EXPECT_EQ(0, std::memcmp(buffer, "wxyz", 4));
    EXPECT_EQ(4u, stream.GetPosition());
    EXPECT_EQ(0u, stream.Read(buffer, 10));
    EXPECT_EQ(4u, stream.GetPosition());
    // A position past the end is clamped to the size of 4 and not refused.
    stream.SetPosition(99);
    EXPECT_EQ(4u, stream.GetPosition());
}

TEST(MemoryStream, WritesAreClampedAndNeverGrow)
{
    CMemoryStream empty;
    EXPECT_EQ(0u, empty.Write("abc", 3));
    EXPECT_EQ(nullptr, empty.GetData());

    CMemoryStream stream;
    stream.SetSize(5);
    EXPECT_EQ(3u, stream.Write("abc", 3));
    // Three of the five bytes are taken, so only "de" fits and the return value reports 2.
    EXPECT_EQ(2u, stream.Write("defgh", 5));
    EXPECT_EQ(0u, stream.Write("i", 1));
    EXPECT_EQ(5u, stream.GetSize());
    EXPECT_EQ(0, std::memcmp(stream.GetData(), "abcde", 5));
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(stream.GetData()) % 16);
}

TEST(MemoryStream, SetSizeKeepsBytesAndRewinds)
{
    CMemoryStream stream = StreamOf("abcdef");
    char c = 0;
    // This read moves the position to 1, so the zero expected below shows that SetSize rewinds
    // even when the size is unchanged.
    stream.Read(&c, 1);
    unsigned char* before = stream.GetData();
    ASSERT_EQ(1, stream.SetSize(6));
    EXPECT_EQ(before, stream.GetData());
    EXPECT_EQ(0u, stream.GetPosition());
    ASSERT_EQ(1, stream.SetSize(3));
    EXPECT_EQ(0, std::memcmp(stream.GetData(), "abc", 3));
    ASSERT_EQ(1, stream.SetSize(0));
    EXPECT_EQ(nullptr, stream.GetData());
    EXPECT_EQ(0u, stream.GetSize());
}

TEST(MemoryStream, CopyFrom)
{
    CMemoryStream source = StreamOf("payload");
    CMemoryStream copy;
    ASSERT_EQ(1, copy.CopyFrom(source));
    EXPECT_EQ(7u, copy.GetSize());
    EXPECT_NE(source.GetData(), copy.GetData());
    EXPECT_EQ(0, std::memcmp(copy.GetData(), "payload", 7));

    CMemoryStream empty;
    // Copying an empty stream counts as success and drops the seven bytes held before.
    EXPECT_EQ(1, copy.CopyFrom(empty));
    EXPECT_EQ(0u, copy.GetSize());
    EXPECT_EQ(nullptr, copy.GetData());
    EXPECT_EQ(1, source.CopyFrom(source));
    EXPECT_EQ(7u, source.GetSize());
}

TEST(MemoryStream, AttachTakesOwnership)
{
    // The stream takes over the block and frees it later, so it has to come from the matching
    // allocator.
    void* block = AlignedAlloc(3);
    std::memcpy(block, "xyz", 3);
    CMemoryStream stream = StreamOf("old");
    stream.Attach(block, 3); // frees the old data; the leak check shows the block is freed later
    EXPECT_EQ(block, stream.GetData());
    EXPECT_EQ(3u, stream.GetSize());
    EXPECT_EQ(0u, stream.GetPosition());
}

// Restores the shared loader block registration even when a test fails half way.
class MemoryStreamSharedBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pBlock = AlignedAlloc(16);
        std::memcpy(m_pBlock, "shared loader 16", 16);
        CMemoryStream::SetSharedLoaderBlock(m_pBlock);
    }
    void TearDown() override
    {
        // The registration is withdrawn before the block is freed, so the stream class never keeps
        // the address of released memory.
        CMemoryStream::SetSharedLoaderBlock(nullptr);
        AlignedFree(m_pBlock);
    }
    void* m_pBlock = nullptr;
};

TEST_F(MemoryStreamSharedBlock, FreeLetsGoWithoutFreeing)
{
    {
        CMemoryStream stream;
        stream.Attach(m_pBlock, 16);
        char c = 0;
        EXPECT_EQ(1u, stream.Read(&c, 1));
        // If this freed the block, the comparison at the end would read released memory and
        // TearDown would free it a second time.
        stream.Free();
        EXPECT_EQ(nullptr, stream.GetData());
        EXPECT_EQ(0u, stream.GetSize());
        stream.Attach(m_pBlock, 16); // and the destructor lets go as well
    }
    EXPECT_EQ(0, std::memcmp(m_pBlock, "shared loader 16", 16));
}

TEST_F(MemoryStreamSharedBlock, SetSizeDetachesFirst)
{
    CMemoryStream stream;
    stream.Attach(m_pBlock, 16);
    // Asking for the current size normally keeps the block, so a new address here shows that the
    // shared block is treated differently.
    ASSERT_EQ(1, stream.SetSize(16));
    EXPECT_NE(m_pBlock, stream.GetData());
    EXPECT_EQ(16u, stream.GetSize());
    // If the stream were still attached, these dots would overwrite the shared text checked next.
    EXPECT_EQ(16u, stream.Write("................", 16));
    EXPECT_EQ(0, std::memcmp(m_pBlock, "shared loader 16", 16));
}
