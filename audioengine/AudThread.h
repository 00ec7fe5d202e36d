#pragma once

// Engine threads on the standard library. A thread is created waiting and starts its entry function
// at AudThreadRun. The priority index (0 normal, 1 below normal, 2 above normal, 3 highest) and the
// stack size are kept as hints: an unprivileged Linux process cannot raise a thread's priority, and
// the standard thread takes the system's stack size. A thread's priority becomes its nice value (ten
// levels a step: above normal is -10, highest -20) where the process may set it.

#include <cstdint>

using AudThreadProc = int (*)(void* context);

struct AudThreadState;

struct AudThread
{
    AudThreadProc proc;
    AudThreadState* state;
    void* context;
    std::uint32_t id;
    std::int32_t priority;
    std::int32_t stackSize;
};

// The Windows priority each index stands for (0, -1, 1, 2); 0 for an index outside the table.
int AudThreadPriorityValue(int priorityIndex);

// Gives the calling thread the nice value of the priority index; 1, or -1 when the system refuses.
int AudThreadApplyPriority(int priorityIndex);
// Null when memory runs out or the system refuses the thread.
AudThread* AudThreadCreate(AudThreadProc proc, void* context, int priorityIndex, int stackSize);
void AudThreadRun(AudThread* thread);
// Waits for the entry function to return (at once for a thread that never ran).
void AudThreadJoin(AudThread* thread);
void AudThreadSleep(int milliseconds);
// Joins the thread when needed and frees the records; a thread that never ran does not run.
void AudThreadDestroy(AudThread* thread);
