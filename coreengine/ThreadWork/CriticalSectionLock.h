#pragma once

#include "platform/win32/CriticalSection.h"

// Holds an entered critical section for a scope: constructing enters it, Unlock leaves it early, and
// destruction leaves it when it is still held.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CRITICAL_SECTION* section) : m_pSection(section)
    {
        EnterCriticalSection(m_pSection);
    }
    ~CCriticalSectionLock() { Unlock(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

    void Unlock()
    {
        if (m_pSection)
            LeaveCriticalSection(m_pSection);
        m_pSection = nullptr;
    }

private:
    CRITICAL_SECTION* m_pSection;
};
