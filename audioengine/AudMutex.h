#pragma once

// A re-entrant lock (as a critical section is): the thread holding it may take it again.

#include <mutex>

struct AudMutex
{
    std::recursive_mutex* section;
};

// Null when memory runs out.
AudMutex* AudMutexCreate();
void AudMutexDestroy(AudMutex* mutex);
void AudMutexLock(AudMutex* mutex);
void AudMutexUnlock(AudMutex* mutex);

// Holds an engine mutex for a scope.
class AudLock
{
public:
    explicit AudLock(AudMutex* mutex) : m_mutex(mutex) { AudMutexLock(m_mutex); }
    ~AudLock() { AudMutexUnlock(m_mutex); }
    AudLock(const AudLock&) = delete;
    AudLock& operator=(const AudLock&) = delete;

private:
    AudMutex* m_mutex;
};
