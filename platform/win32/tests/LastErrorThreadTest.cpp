#include "platform/win32/WinErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(LastErrorThreads, EachThreadHasItsOwn)
{
    SetLastError(ERROR_DEVICE_REMOVED);
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (DWORD code : {ERROR_FILE_CORRUPT, ERROR_DISK_CORRUPT, ERROR_HANDLE_EOF})
    {
        threads.emplace_back(
            [code, &wrong, &ready]
            {
                if (GetLastError() != ERROR_SUCCESS)
                    ++wrong; // a new thread starts clean
                SetLastError(code);
                ++ready;
                // Stay alive until every thread has set its own value, then check it survived.
                while (ready.load() < 3)
                    std::this_thread::yield();
                if (GetLastError() != code)
                    ++wrong;
            });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(ERROR_DEVICE_REMOVED, GetLastError());
}

} // namespace
