/*
 * Checks the critical section from a single thread: the owner can enter repeatedly, and deleting
 * twice does no harm. The fixture initializes a fresh section for each of its tests and deletes it
 * afterwards.
 */
#include "platform/win32/CriticalSection.h"

#include <gtest/gtest.h>

namespace
{

class CriticalSectionTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeCriticalSection(&m_Section); }
    void TearDown() override { DeleteCriticalSection(&m_Section); }
    CRITICAL_SECTION m_Section{};
};

TEST_F(CriticalSectionTest, OwnerMayEnterAgain)
{
    EnterCriticalSection(&m_Section);
    EnterCriticalSection(&m_Section);
    // A successful try counts as a third entry, which is why three leaves follow.
    EXPECT_EQ(TRUE, TryEnterCriticalSection(&m_Section));
    LeaveCriticalSection(&m_Section);
    LeaveCriticalSection(&m_Section);
    LeaveCriticalSection(&m_Section);
    // Fully left: entering works again without blocking.
    EXPECT_EQ(TRUE, TryEnterCriticalSection(&m_Section));
    // Balances the try above, so TearDown deletes a section nobody holds.
    LeaveCriticalSection(&m_Section);
}

TEST(CriticalSection, SpinCountVariantAndDoubleDelete)
{
    CRITICAL_SECTION section{};
    EXPECT_EQ(TRUE, InitializeCriticalSectionAndSpinCount(&section, 4000));
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
    DeleteCriticalSection(&section); // harmless
}

} // namespace
