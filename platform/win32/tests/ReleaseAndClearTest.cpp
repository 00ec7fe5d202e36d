#include "platform/win32/ReleaseAndClear.h"

#include <gtest/gtest.h>

namespace
{

struct CountedObject
{
    int releases = 0;
    unsigned long Release() { return static_cast<unsigned long>(++releases); }
};

// A member released by a reset and again by its owner's destructor gives up its reference once.
TEST(ReleaseAndClear, ReleasesOnceAndForgetsTheObject)
{
    CountedObject object;
    CountedObject* held = &object;
    ReleaseAndClear(held);
    ReleaseAndClear(held);
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(1, object.releases);
}

} // namespace
