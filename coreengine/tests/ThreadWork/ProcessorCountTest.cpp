/*
 * Checks the bit count and the rule that turns a processor count into a number of pool workers.
 */
#include "coreengine/ThreadWork/ProcessorCount.h"

#include <gtest/gtest.h>

namespace
{

TEST(ProcessorCount, CountsSetBits)
{
    const struct
    {
        uint32_t word;
        uint32_t bits;
    } cases[] = {{0, 0}, {1, 1}, {0x80000000u, 1}, {0x80000001u, 2}, {0xF0F0F0F0u, 16}, {0xFFFFFFFFu, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bits, CountSetBits(c.word)) << std::hex << c.word;
}

TEST(ProcessorCount, LeavesOneProcessorToTheMainThread)
{
    // Zero processors give zero workers and one still gives one; from two upward one is held back,
    // so 8 gives 7.
    EXPECT_EQ(0u, WorkerCountForProcessors(0));
    EXPECT_EQ(1u, WorkerCountForProcessors(1));
    EXPECT_EQ(1u, WorkerCountForProcessors(2));
    EXPECT_EQ(7u, WorkerCountForProcessors(8));
}

TEST(ProcessorCount, TheSystemReportsAtLeastOneProcessor)
{
    EXPECT_GE(GetLogicalProcessorCount(), 1u);
}

} // namespace
