/*
 * Exercises the same waits with the signal coming from another thread. The tests start waiters or
 * signallers, count successful waits in atomics, and join the threads before the handles they
 * captured by reference are closed. Short sleeps make it likely that a thread is already blocked
 * when the signal comes, while the expected results also hold if it arrives late. The last test
 * mixes single, any and all waits to show that a wake-up for one object is not lost or misdirected
 * because of another.
 */
#include "platform/win32/SyncObjects.h"
#include "platform/win32/Timing.h"
#include "platform/win32/WinErrors.h"
#include "platform/win32/tests/ScopedHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// In milliseconds. A wait bounded by it ends in WAIT_TIMEOUT when a signal is lost, so the test
// can fail instead of hanging.
constexpr DWORD kPatience = 10000; // generous: sanitizers slow everything down

TEST(EventThreads, AutoResetReleasesOneWaiterPerSet)
{
    ScopedHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                if (WaitForSingleObject(event.get(), kPatience) == WAIT_OBJECT_0)
                    ++released;
            });
    for (int set = 1; set <= 3; ++set)
    {
        SetEvent(event.get());
        // Wait until a waiter took this signal before giving the next one.
        while (released.load() < set)
            Sleep(1);
        // A second waiter let through by the same signal needs a moment to show up in the count.
        Sleep(5);
        EXPECT_EQ(set, released.load()) << "one SetEvent released more than one waiter";
    }
    for (auto& t : waiters)
        t.join();
}

TEST(EventThreads, ManualResetReleasesEveryWaiter)
{
    ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back(
            [&]
            {
                // With no timeout, a waiter that was left behind would block the joins below.
                if (WaitForSingleObject(event.get(), INFINITE) == WAIT_OBJECT_0)
                    ++released;
            });
    // Gives the threads time to block first. One that starts later passes too, because the event
    // stays signalled.
    Sleep(5);
    SetEvent(event.get());
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(4, released.load());
}

TEST(SemaphoreThreads, ProducersAndConsumersBalance)
{
    // Starts empty, with the largest LONG as maximum, so the 1000 releases cannot run into the
    // limit however slowly the consumers follow.
    ScopedHandle items(CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr));
    constexpr int kPerProducer = 500;
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&]
            {
                for (int n = 0; n < kPerProducer; ++n)
                    ReleaseSemaphore(items.get(), 1, nullptr);
            });
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&]
            {
                for (int n = 0; n < kPerProducer; ++n)
                    if (WaitForSingleObject(items.get(), kPatience) == WAIT_OBJECT_0)
                        ++consumed;
            });
    for (auto& t : threads)
        t.join();
    // Two producers release 500 each and two consumers take 500 each. The count must end at zero,
    // so the extra wait finds nothing.
    EXPECT_EQ(2 * kPerProducer, consumed.load());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(items.get(), 0));
}

TEST(WaitThreads, WaitAllWakesWhenTheLastObjectIsSignalledFromAnotherThread)
{
    ScopedHandle first(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ScopedHandle second(CreateSemaphoreA(nullptr, 0, 1, nullptr));
    const HANDLE handles[] = {first.get(), second.get()};
    std::thread signaller(
        [&]
        {
            // The two signals are spaced apart so that the waiter can see the event set while the
            // semaphore is still empty, and has to go on waiting.
            Sleep(2);
            SetEvent(first.get());
            Sleep(2);
            ReleaseSemaphore(second.get(), 1, nullptr);
        });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, handles, TRUE, kPatience));
    signaller.join();
}

TEST(WaitThreads, WaitAnyReportsTheObjectSignalledFromAnotherThread)
{
    ScopedHandle first(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    ScopedHandle second(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    const HANDLE handles[] = {first.get(), second.get()};
    // The signal may come before or after the wait begins; an auto-reset event stays set until a
    // wait takes it, so index 1 is reported in both cases.
    std::thread signaller([&] { SetEvent(second.get()); });
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjectsEx(2, handles, FALSE, kPatience, TRUE));
    signaller.join();
}

TEST(WaitThreads, TimedWaitTimesOutWhenNothingIsSignalled)
{
    ScopedHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    LARGE_INTEGER start{}, end{}, frequency{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event.get(), 20));
    QueryPerformanceCounter(&end);
    // The division drops the fraction, so 19.9 ms counts as 19; the limit sits one below the 20 ms
    // asked for.
    EXPECT_GE((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, 19);
}

TEST(WaitThreads, ClosingAWaitedHandleFailsTheWait)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Zero equals WAIT_OBJECT_0, so a result that was never stored cannot look like the expected
    // WAIT_FAILED.
    std::atomic<DWORD> result{0};
    std::atomic<DWORD> error{0};
    std::thread waiter(
        [&]
        {
            result = WaitForSingleObject(event, INFINITE);
            // The last error belongs to the thread that made the call, so it has to be read here
            // and carried out in an atomic.
            error = GetLastError();
        });
    // Lets the waiter block before the handle is closed. If the close came first, the wait would
    // fail with the same error.
    Sleep(5);
    ASSERT_EQ(TRUE, CloseHandle(event));
    waiter.join();
    EXPECT_EQ(WAIT_FAILED, result.load());
    EXPECT_EQ(ERROR_INVALID_HANDLE, error.load());
}

// Pairs of threads ping-pong on their own events while others wait for any or all of objects they
// share: every wait must still see every signal meant for it, whatever the others do.
TEST(WaitThreads, UnrelatedObjectsDoNotDisturbEachOther)
{
    constexpr int kPairs = 3;
    constexpr int kRounds = 300;
    std::vector<ScopedHandle> pings, pongs;
    for (int i = 0; i < kPairs; ++i)
    {
        pings.emplace_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        pongs.emplace_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    }
    ScopedHandle shared(CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr));
    ScopedHandle gate(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> failures{0};
    std::atomic<int> sharedTaken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPairs; ++i)
    {
        // One half of a pair: it sets its ping and waits for the pong before the next round, so at
        // most one signal is pending on either event.
        threads.emplace_back(
            [&, i]
            {
                for (int n = 0; n < kRounds; ++n)
                {
                    SetEvent(pings[i].get());
                    if (WaitForSingleObject(pongs[i].get(), kPatience) != WAIT_OBJECT_0)
                        ++failures;
                }
            });
        // The other half: it waits for the ping and answers with the pong. Index 0 is the ping;
        // index 1 would mean that the shared semaphore had been taken.
        threads.emplace_back(
            [&, i]
            {
                for (int n = 0; n < kRounds; ++n)
                {
                    const HANDLE mine[] = {pings[i].get(), shared.get()};
                    // The shared semaphore is never released until the end, so only the ping can wake this.
                    if (WaitForMultipleObjects(2, mine, FALSE, kPatience) != WAIT_OBJECT_0)
                        ++failures;
                    SetEvent(pongs[i].get());
                }
            });
    }
    threads.emplace_back(
        [&]
        {
            // The gate is a manual-reset event and stays open for both turns, while each turn
            // takes one count of the semaphore. Two releases therefore give two successful
            // wait-alls.
            const HANDLE both[] = {gate.get(), shared.get()};
            for (int n = 0; n < 2; ++n)
                if (WaitForMultipleObjects(2, both, TRUE, kPatience) == WAIT_OBJECT_0)
                    ++sharedTaken;
        });
    // The last thread is left out because it waits for the gate and the semaphore, which are
    // signalled only below. Releasing the semaphore before the pairs are done would let their
    // wait-any calls take it, which counts as a failure.
    for (size_t i = 0; i < threads.size() - 1; ++i)
        threads[i].join();
    SetEvent(gate.get());
    ReleaseSemaphore(shared.get(), 2, nullptr);
    threads.back().join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(2, sharedTaken.load());
}

} // namespace
