#include "powder/NotDrawnYet.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// A missing picture must not stop the frame: the call returns, and only its first use is reported.
TEST(NotDrawnYet, AMissingPictureIsReportedByNameAndTheCallerGoesOn)
{
    EXPECT_FALSE(WasNotDrawnYetReported("NotDrawnYetTest::Picture"));
    NOT_DRAWN_YET("NotDrawnYetTest::Picture");
    NOT_DRAWN_YET("NotDrawnYetTest::Picture");
    EXPECT_TRUE(WasNotDrawnYetReported("NotDrawnYetTest::Picture"));
    EXPECT_FALSE(WasNotDrawnYetReported("NotDrawnYetTest::Other"));
}

// Loads run on the loader thread while the main thread draws.
TEST(NotDrawnYet, ReportsFromSeveralThreadsAreSafe)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            []
            {
                for (int k = 0; k < 100; ++k)
                    NOT_DRAWN_YET("NotDrawnYetTest::Threaded");
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(WasNotDrawnYetReported("NotDrawnYetTest::Threaded"));
}

} // namespace
