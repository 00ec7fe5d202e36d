/*
 * Eight threads add and release references on one object at once, and an atomic counter in its
 * destructor shows that it dies once, at the final release.
 */
#include "coreengine/Graphics/RefCounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

struct Counted : CMyRefCounted
{
    explicit Counted(std::atomic<int>& deaths) : m_Deaths(deaths) {}
    ~Counted() override { m_Deaths.fetch_add(1); }
    std::atomic<int>& m_Deaths;
};

// Texture handles are shared and released on the loader thread and the main thread at once.
TEST(RefCountedThreads, ReferencesSharedAcrossThreadsEndExactlyOnce)
{
    std::atomic<int> deaths{0};
    auto* object = new Counted(deaths);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    // Each thread's reference is taken before any thread starts, so no thread can find the object
    // already gone.
    for (int t = 0; t < kThreads; ++t)
        object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    object->AddRef();
                    object->Release();
                }
                object->Release();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The threads gave back their eight references, which leaves the one from construction.
    EXPECT_EQ(0, deaths.load());
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_EQ(1, object->Release());
    EXPECT_EQ(1, deaths.load());
}

} // namespace
