/*
 * Wraps std::thread so that a thread exists from creation but waits on a condition variable until
 * it is run or destroyed. The mutex in AudThreadState guards the released, cancelled and ran
 * flags, which decide whether the entry function is called and whether joining may block. The
 * record and its state are freed only after the join, because the new thread reads both.
 */
#include "audioengine/AudThread.h"

#include "audioengine/AudAllocator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

struct AudThreadState
{
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    bool cancelled = false;
    bool ran = false;
    std::thread thread;
};

namespace
{

// Indexed by priority: 0 normal, 1 below, 2 above, 3 highest, so the values do not rise with the
// index.
constexpr int kPriorityValues[] = {0, -1, 1, 2};

void ThreadMain(AudThread* record, AudThreadState* state)
{
    {
        std::unique_lock lock(state->mutex);
        // The predicate covers a release that came before the wait began, and spurious wakeups.
        // The lock ends with this scope, so that the entry function runs without it.
        state->wake.wait(lock, [state] { return state->released; });
        if (state->cancelled)
            return;
    }
    AudThreadApplyPriority(record->priority);
    record->proc(record->context);
}

} // namespace

int AudThreadPriorityValue(int priorityIndex)
{
    return priorityIndex >= 0 && priorityIndex < 4 ? kPriorityValues[priorityIndex] : 0;
}

int AudThreadApplyPriority(int priorityIndex)
{
    // Ten nice levels a step (above normal: -10, so a busy machine still wakes the mix thread in time);
    // raising needs the privilege to, lowering always works. Real-time scheduling was tried and woke
    // later under a container's real-time throttling.
    const int nice = -10 * AudThreadPriorityValue(priorityIndex);
    // On Linux the nice value belongs to a thread, so the kernel's thread id is needed;
    // std::thread::id is not one.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, thread, nice) == 0 ? 1 : -1;
}

AudThread* AudThreadCreate(AudThreadProc proc, void* context, int priorityIndex, int stackSize)
{
    if (!proc)
        return nullptr;
    auto* record = AudNew<AudThread>(AudThread{proc, nullptr, context, 0, priorityIndex, stackSize});
    if (!record)
        return nullptr;
    record->state = AudNew<AudThreadState>();
    if (!record->state)
    {
        AudDelete(record);
        return nullptr;
    }
    try
    {
        // The thread starts at once but stays in its wait, so the id can still be written below
        // before the entry function runs.
        record->state->thread = std::thread(ThreadMain, record, record->state);
    }
    catch (const std::system_error&)
    {
        AudDelete(record->state);
        AudDelete(record);
        return nullptr;
    }
    record->id = static_cast<std::uint32_t>(std::hash<std::thread::id>{}(record->state->thread.get_id()));
    return record;
}

void AudThreadRun(AudThread* thread)
{
    AudThreadState* state = thread->state;
    {
        std::lock_guard lock(state->mutex);
        state->released = true;
        state->ran = true;
    }
    state->wake.notify_one();
}

void AudThreadJoin(AudThread* thread)
{
    AudThreadState* state = thread->state;
    {
        std::lock_guard lock(state->mutex);
        // A thread that never ran is still waiting for its release, and joining it would block
        // forever.
        if (!state->ran)
            return;
    }
    if (state->thread.joinable())
        state->thread.join();
}

void AudThreadSleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AudThreadDestroy(AudThread* thread)
{
    if (!thread)
        return;
    AudThreadState* state = thread->state;
    {
        std::lock_guard lock(state->mutex);
        // Cancelling and releasing together wakes the waiting thread and makes it return without
        // calling the entry function. A thread that did run is waited for until that function
        // returns.
        if (!state->ran)
        {
            state->cancelled = true;
            state->released = true;
        }
    }
    state->wake.notify_one();
    if (state->thread.joinable())
        state->thread.join();
    AudDelete(state);
    AudDelete(thread);
}
