// The memory-block kind of data source.

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMemory.h"
#include "audioengine/AudMutex.h"

#include <algorithm>
#include <cstring>

namespace
{

// A cursor over a shared block. Position and mutex belong to one data source, so several sources
// can read the same block independently.
struct MemoryContext
{
    AudMemory* block;
    // Stays within 0 .. block size: seeks clamp it and reads advance it only by elements that fit.
    std::int64_t position;
    AudMutex* mutex;
};

std::int64_t MemoryRead(void* context, void* destination, std::int64_t size, std::int64_t count)
{
    auto* memory = static_cast<MemoryContext*>(context);
    // The block's size never changes, so it is read without the lock.
    const std::int64_t blockSize = AudMemoryGetSize(memory->block);
    AudLock lock(memory->mutex);
    const std::int64_t left = blockSize - memory->position;
    // Whole elements only: with 10 bytes left and a size of 4, at most 2 are delivered and the
    // last 2 bytes stay unread. The size must not be zero, as it divides here.
    const std::int64_t elements = std::min(count, left / size);
    if (elements <= 0)
        return 0;
    std::memcpy(destination, AudMemoryGetData(memory->block) + memory->position,
                static_cast<std::size_t>(elements * size));
    memory->position += elements * size;
    return elements;
}

int MemorySeek(void* context, std::int64_t offset, int whence)
{
    auto* memory = static_cast<MemoryContext*>(context);
    const std::int64_t blockSize = AudMemoryGetSize(memory->block);
    AudLock lock(memory->mutex);
    // Offsets far outside the block only clamp; the sums stay in range.
    offset = std::clamp<std::int64_t>(offset, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    std::int64_t target = memory->position;
    // Whence counts from the start (0), the position (1) or the end (2); another value keeps the
    // position. In a block of 100 bytes, whence 2 gives 70 for offset -30, and 100 for offset 5
    // after the clamp.
    if (whence == 0)
        target = offset;
    else if (whence == 1)
        target = memory->position + offset;
    else if (whence == 2)
        target = blockSize + offset;
    memory->position = std::clamp<std::int64_t>(target, 0, blockSize);
    return 0;
}

std::int64_t MemoryTell(void* context)
{
    auto* memory = static_cast<MemoryContext*>(context);
    AudLock lock(memory->mutex);
    return memory->position;
}

void MemoryClose(void* context)
{
    auto* memory = static_cast<MemoryContext*>(context);
    AudMemoryRelease(memory->block);
    AudMutexDestroy(memory->mutex);
    AudDelete(memory);
}

} // namespace

AudDataSource* AudDataSourceCreateMemory(AudMemory* block)
{
    if (!block)
        return nullptr;
    AudMutex* mutex = AudMutexCreate();
    auto* context = mutex ? AudNew<MemoryContext>(MemoryContext{block, 0, mutex}) : nullptr;
    if (!context)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    // Acquired before the record is made, so that MemoryClose can undo everything if that fails.
    // The caller keeps its own reference.
    AudMemoryAcquire(block);
    AudDataSource* source =
        AudDataSourceCreateRecord(context, MemoryRead, MemorySeek, MemoryTell, MemoryClose);
    if (!source)
        MemoryClose(context);
    return source;
}
