/*
 * Makes reference-counted byte blocks by copying, by adopting a buffer or by draining a data
 * source, all through AudMemoryCreateFromData. The release that drops the last reference frees the
 * bytes, the mutex and the record. The mutex guards only the count, since data and size stay fixed
 * once a block has been returned.
 */
#include "audioengine/AudMemory.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"

#include <cstring>
#include <limits>

namespace
{

constexpr std::int32_t kStepBytes = 4096;

} // namespace

AudMemory* AudMemoryCreateFromData(void* data, std::int32_t size, int copy)
{
    if (size < 0 || (size > 0 && !data))
        return nullptr;
    AudMutex* mutex = AudMutexCreate();
    auto* block = mutex ? AudNew<AudMemory>(AudMemory{nullptr, size, 1, mutex}) : nullptr;
    if (!block)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    if (!copy)
    {
        // The block owns the pointer from here on. When creation fails instead, the pointer stays
        // with the caller, who has to free it.
        block->data = static_cast<std::uint8_t*>(data);
        return block;
    }
    if (size > 0)
    {
        block->data = static_cast<std::uint8_t*>(AudAlloc(static_cast<std::size_t>(size)));
        if (!block->data)
        {
            AudMutexDestroy(block->mutex);
            AudDelete(block);
            return nullptr;
        }
        std::memcpy(block->data, data, static_cast<std::size_t>(size));
    }
    return block;
}

AudMemory* AudMemoryCreate(const void* data, std::int32_t size)
{
    // The cast only fits the shared signature: with copy 1 the bytes are read, not kept.
    return AudMemoryCreateFromData(const_cast<void*>(data), size, 1);
}

AudMemory* AudMemoryCreateFromDataSource(AudDataSource* source)
{
    if (!source)
        return nullptr;
    std::uint8_t* buffer = nullptr;
    std::int32_t held = 0;
    for (;;)
    {
        // Gives up before held + 4096 could overflow the 32-bit size.
        if (held > std::numeric_limits<std::int32_t>::max() - kStepBytes)
        {
            AudFree(buffer);
            return nullptr;
        }
        auto* grown =
            static_cast<std::uint8_t*>(AudRealloc(buffer, static_cast<std::size_t>(held + kStepBytes)));
        if (!grown)
        {
            AudFree(buffer);
            return nullptr;
        }
        buffer = grown;
        // Elements of one byte make the result a byte count. After a read of 100 bytes the next
        // buffer has 4196, so a full step fits again.
        const std::int64_t read = AudDataSourceRead(source, buffer + held, 1, kStepBytes);
        if (read <= 0)
            break;
        held += static_cast<std::int32_t>(read);
    }
    if (held == 0)
    {
        AudFree(buffer);
        buffer = nullptr;
    }
    else if (auto* shrunk = static_cast<std::uint8_t*>(AudRealloc(buffer, static_cast<std::size_t>(held))))
    {
        // If trimming fails, the larger buffer is kept and held still gives the true size.
        buffer = shrunk;
    }
    AudMemory* block = AudMemoryCreateFromData(buffer, held, 0);
    if (!block)
        AudFree(buffer);
    return block;
}

const std::uint8_t* AudMemoryGetData(const AudMemory* block)
{
    return block->data;
}

std::int32_t AudMemoryGetSize(const AudMemory* block)
{
    return block->size;
}

void AudMemoryAcquire(AudMemory* block)
{
    AudAddRef(block->mutex, block->refs);
}

void AudMemoryRelease(AudMemory* block)
{
    if (!block)
        return;
    if (!AudDropRef(block->mutex, block->refs))
        return;
    AudFree(block->data);
    AudMutexDestroy(block->mutex);
    AudDelete(block);
}
