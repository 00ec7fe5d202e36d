#pragma once

// The engine objects' reference counts, each guarded by its object's mutex: the game thread and the
// mixer thread take and drop references alike.

#include "audioengine/AudMutex.h"

#include <cstdint>

inline void AudAddRef(AudMutex* mutex, std::int32_t& refs)
{
    AudLock lock(mutex);
    ++refs;
}

// Drops one reference: true when it was the last, and the caller is to free the object. The mutex is
// let go first, since it goes with the object.
inline bool AudDropRef(AudMutex* mutex, std::int32_t& refs)
{
    AudLock lock(mutex);
    return --refs <= 0;
}
