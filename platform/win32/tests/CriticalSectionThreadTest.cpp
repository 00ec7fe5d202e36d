/*
 * Checks the critical section between threads: others are kept out until the owner has left as
 * often as it entered, and nested entries still exclude them.
 */
#include "platform/win32/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

class CriticalSectionThreads : public ::testing::Test
{
protected:
    void SetUp() override { InitializeCriticalSection(&m_Section); }
    void TearDown() override { DeleteCriticalSection(&m_Section); }
    CRITICAL_SECTION m_Section{};
};

TEST_F(CriticalSectionThreads, HeldSectionRefusesOtherThreadsUntilFullyLeft)
{
    EnterCriticalSection(&m_Section);
    EnterCriticalSection(&m_Section);
    // The attempt needs a thread of its own, because the owner's would simply succeed as a nested
    // entry. Joining at once makes the result ready to read.
    auto tryFromOtherThread = [this]
    {
        BOOL entered = FALSE;
        std::thread(
            [&]
            {
                entered = TryEnterCriticalSection(&m_Section);
                // The thread that entered has to leave before it ends, or the section would stay
                // owned.
                if (entered)
                    LeaveCriticalSection(&m_Section);
            })
            .join();
        return entered;
    };
    EXPECT_EQ(FALSE, tryFromOtherThread());
    LeaveCriticalSection(&m_Section);
    EXPECT_EQ(FALSE, tryFromOtherThread()) << "one leave of two must keep the section";
    LeaveCriticalSection(&m_Section);
    EXPECT_EQ(TRUE, tryFromOtherThread());
}

TEST_F(CriticalSectionThreads, NestedEntriesProtectACounter)
{
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 5000; ++i)
                {
                    EnterCriticalSection(&m_Section);
                    EnterCriticalSection(&m_Section);
                    ++counter;
                    LeaveCriticalSection(&m_Section);
                    // This increment runs after the inner leave, so it is protected only if one
                    // leave of two keeps the section held.
                    ++counter;
                    LeaveCriticalSection(&m_Section);
                }
            });
    }
    for (auto& t : threads)
        t.join();
    // Four threads, 5000 rounds and two increments make 40000; a lost update would leave the
    // counter lower.
    EXPECT_EQ(4 * 5000 * 2, counter);
}

} // namespace
