/*
 * A counted object starts with one reference and deletes itself when the last goes; the release
 * that deletes answers 1, and Release answers 0 while a holder remains.
 */
#include "coreengine/Graphics/RefCounted.h"

#include <gtest/gtest.h>

namespace
{

struct Tracked : CMyRefCounted
{
    explicit Tracked(int& deaths) : m_Deaths(deaths) {}
    ~Tracked() override { ++m_Deaths; }
    int& m_Deaths;
};

TEST(RefCounted, TheLastReleaseDeletes)
{
    int deaths = 0;
    auto* fresh = new Tracked(deaths);
    EXPECT_EQ(1, fresh->ReleaseRef());
    EXPECT_EQ(1, deaths);

    auto* shared = new Tracked(deaths);
    shared->AddRef();
    EXPECT_EQ(0, shared->Release());
    EXPECT_EQ(1, shared->GetRefCount());
    EXPECT_EQ(1, shared->Release());
    EXPECT_EQ(2, deaths);
}

} // namespace
