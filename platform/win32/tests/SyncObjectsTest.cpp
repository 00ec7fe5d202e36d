/*
 * Exercises events, semaphores and waits from a single thread, so each result depends only on the
 * order of the calls. Waits mostly use a zero timeout and so act as a probe: WAIT_OBJECT_0 means
 * the object was signalled and, for an auto-reset event or a semaphore, that the wait has now
 * consumed the signal. Refused calls are checked through both their return value and the last
 * error, which is usually cleared beforehand so that an old code cannot pass for a new one.
 */
#include "platform/win32/SyncObjects.h"
#include "platform/win32/WinErrors.h"
#include "platform/win32/tests/ScopedHandle.h"

#include <gtest/gtest.h>

namespace
{

ScopedHandle MakeEvent(bool manualReset, bool signalled)
{
    return ScopedHandle(CreateEventA(nullptr, manualReset, signalled, nullptr));
}

TEST(Events, AutoResetIsTakenByOneWaitManualResetStays)
{
    ScopedHandle autoEvent = MakeEvent(false, true);
    // Waits leave this one signalled, so it passes twice below and times out only after
    // ResetEvent.
    ScopedHandle manualEvent = MakeEvent(true, true);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoEvent.get(), 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoEvent.get(), 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manualEvent.get(), 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObjectEx(manualEvent.get(), 0, TRUE));
    ASSERT_EQ(TRUE, ResetEvent(manualEvent.get()));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manualEvent.get(), 0));
    ASSERT_EQ(TRUE, SetEvent(autoEvent.get()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoEvent.get(), 0));
}

TEST(Events, WideCreationAndTimedOutWait)
{
    ScopedHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_NE(nullptr, event.get());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event.get(), 5));
}

TEST(Semaphores, CountDownAndRefuseReleasePastMaximum)
{
    ScopedHandle semaphore(CreateSemaphoreA(nullptr, 1, 3, nullptr));
    ASSERT_NE(nullptr, semaphore.get());
    LONG previous = -1;
    // The count goes from 1 to 3, the maximum, and previous receives the count before the release.
    // One more would make 4, so the next release is refused and must leave the count alone:
    // exactly three waits then succeed and the fourth times out.
    ASSERT_EQ(TRUE, ReleaseSemaphore(semaphore.get(), 2, &previous));
    EXPECT_EQ(1, previous);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FALSE, ReleaseSemaphore(semaphore.get(), 1, &previous));
    EXPECT_EQ(ERROR_TOO_MANY_POSTS, GetLastError());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore.get(), 0)) << i;
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore.get(), 0));
    // The count is 0 here, so there is room; the release is refused because its amount is zero.
    EXPECT_EQ(FALSE, ReleaseSemaphore(semaphore.get(), 0, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(Semaphores, BadCountsAreRefused)
{
    // A maximum of zero, a negative initial count, and an initial count above the maximum.
    const struct
    {
        LONG initial;
        LONG maximum;
    } cases[] = {{0, 0}, {-1, 5}, {6, 5}};
    for (const auto& c : cases)
    {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(nullptr, CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr));
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
}

TEST(SyncObjects, NamedObjectsAreNotSupported)
{
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(nullptr, CreateEventA(nullptr, TRUE, FALSE, "Shared"));
    EXPECT_EQ(ERROR_NOT_SUPPORTED, GetLastError());
    EXPECT_EQ(nullptr, CreateSemaphoreW(nullptr, 0, 1, L"Shared"));
}

TEST(SyncObjects, InvalidHandlesFailWithInvalidHandle)
{
    // Kept as a raw handle because the test closes it itself; a ScopedHandle would close it a
    // second time.
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_EQ(TRUE, CloseHandle(closed));
    int notAnObject = 0;
    for (HANDLE bad :
         {static_cast<HANDLE>(nullptr), closed, static_cast<HANDLE>(&notAnObject), INVALID_HANDLE_VALUE})
    {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(bad, 0));
        EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
        EXPECT_EQ(FALSE, SetEvent(bad));
        EXPECT_EQ(FALSE, CloseHandle(bad));
        EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    }
    // Live handles of the wrong kind are refused as well: SetEvent on a semaphore and
    // ReleaseSemaphore on an event.
    ScopedHandle semaphore(CreateSemaphoreA(nullptr, 0, 1, nullptr));
    EXPECT_EQ(FALSE, SetEvent(semaphore.get())) << "a semaphore is not an event";
    ScopedHandle event = MakeEvent(true, false);
    EXPECT_EQ(FALSE, ReleaseSemaphore(event.get(), 1, nullptr));
}

TEST(WaitForMultiple, AnyReturnsTheLowestSignalledIndexAndTakesOnlyIt)
{
    ScopedHandle first = MakeEvent(false, false);
    ScopedHandle second = MakeEvent(false, true);
    ScopedHandle third = MakeEvent(false, true);
    const HANDLE handles[] = {first.get(), second.get(), third.get()};
    // Handles 1 and 2 are both signalled. The first call reports 1 and resets only that event, the
    // second call then finds 2, and the third finds nothing left.
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, handles, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjectsEx(3, handles, FALSE, 0, FALSE));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, handles, FALSE, 0));
}

TEST(WaitForMultiple, AllTakesNothingUntilEveryObjectIsSignalled)
{
    ScopedHandle semaphore(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    ScopedHandle event = MakeEvent(false, false);
    const HANDLE handles[] = {semaphore.get(), event.get()};
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, handles, TRUE, 0));
    // The semaphore must not have been taken by the failed wait-all.
    ASSERT_EQ(TRUE, SetEvent(event.get()));
    // This succeeds only if the semaphore still has its count of 1. It takes both objects
    // together, so each times out afterwards.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, handles, TRUE, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore.get(), 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event.get(), 0));
}

TEST(WaitForMultiple, BadArgumentsFail)
{
    ScopedHandle event = MakeEvent(true, true);
    const HANDLE twice[] = {event.get(), event.get()};
    // The entries are null, yet the expected error is ERROR_INVALID_PARAMETER and not
    // ERROR_INVALID_HANDLE: a count above the maximum is reported ahead of bad handles.
    const HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
    const struct
    {
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
    } cases[] = {
        {0, twice, FALSE}, {1, nullptr, FALSE}, {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE}, {2, twice, TRUE}};
    for (const auto& c : cases)
    {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0));
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
    // The same array that a wait-all refuses works here, and the lower of the two equal entries is
    // reported.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, twice, FALSE, 0))
        << "wait-any accepts a repeated handle";
}

} // namespace
