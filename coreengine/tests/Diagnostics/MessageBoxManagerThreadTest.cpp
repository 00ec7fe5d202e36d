/*
 * Runs the message-box manager from two threads at once, once with a waiting loader beside a
 * pumping main thread and once with two fatal errors. The scripted boxes stay open for many polls,
 * so that the threads really overlap.
 */
#include "coreengine/Diagnostics/MessageBoxManager.h"

#include "DiagnosticsTestSupport.h"
#include "ScriptedMsgBoxMgr.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using diagnostics_test::QuitRequested;
using diagnostics_test::ScopedQuitHook;
using diagnostics_test::ScriptedMsgBoxMgr;

constexpr char kLoaderId[] = "LOADER";

class MessageBoxManagerThreads : public diagnostics_test::LogInTempDir
{
protected:
    ScriptedMsgBoxMgr m_Mgr;
};

TEST_F(MessageBoxManagerThreads, LoaderThreadWaitsWhileTheMainThreadPumpsUpdate)
{
    m_Mgr.SetOpenPolls(20);
    std::atomic<bool> loaderDone{false};
    std::atomic<int> result{-1};
    std::thread loader(
        [&]
        {
            result = m_Mgr.ShowMessage(0x46, kLoaderId, L"Texture not found", nullptr, 0, nullptr);
            loaderDone = true;
        });
    while (!loaderDone.load())
    {
        // The loader pumps too while it waits, so both threads compete to show and close the same
        // box.
        m_Mgr.Update();
        m_Mgr.GetMessageState(kMsgBoxIdError, 0);
    }
    loader.join();
    EXPECT_EQ(1, result.load());
    EXPECT_EQ(0, m_Mgr.GetQueueLength());
    EXPECT_EQ(1u, m_Mgr.ShownBoxes().size()) << "shown once, though two threads pumped";
}

TEST_F(MessageBoxManagerThreads, TwoThreadsWithFatalErrorsBothEndTheirPaths)
{
    // Installed before the threads start and removed after they are joined, so both quits meet it.
    ScopedQuitHook hook;
    m_Mgr.SetOpenPolls(50);
    std::atomic<int> quits{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&]
            {
                // Caught inside the thread, because an exception leaving a std::thread function
                // terminates the process.
                try
                {
                    // Both use one id, so one call may be refused as a duplicate; it has to quit
                    // all the same.
                    m_Mgr.ShowMessage(0x66, kMsgBoxIdFatal, L"Corrupt data file", nullptr, 0, nullptr);
                }
                catch (const QuitRequested&)
                {
                    ++quits;
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(2, quits.load()) << "neither caller may go on after a fatal error";
}

} // namespace
