#pragma once

// The engine's byte stream: a disk file, a byte range of a disk file, or a memory block. Readers pull
// encoded bytes through it without knowing where they live. Every kind is seekable and thread-safe.

#include <cstdint>

struct AudMutex;
struct AudMemory;

inline constexpr int kAudFlagSeekable = 1;
inline constexpr int kAudFlagThreadSafe = 2;

struct AudDataSource
{
    // Elements of `size` bytes read (whole elements only).
    std::int64_t (*read)(void* context, void* destination, std::int64_t size, std::int64_t count);
    // 0 or -1; whence 0 from the start, 1 from the current position, 2 from the end.
    int (*seek)(void* context, std::int64_t offset, int whence);
    std::int64_t (*tell)(void* context);
    void (*close)(void* context);
    std::int32_t refs;
    AudMutex* mutex;
    std::int32_t flags;
    void* context;
};

std::int64_t AudDataSourceRead(AudDataSource* source, void* destination, std::int64_t size,
                               std::int64_t count);
// -1 when the kind cannot seek.
int AudDataSourceSeek(AudDataSource* source, std::int64_t offset, int whence);
// -1 when the kind cannot tell.
std::int64_t AudDataSourceTell(AudDataSource* source);
int AudDataSourceFlags(const AudDataSource* source);
void AudDataSourceAcquire(AudDataSource* source);
// At the last reference the kind's close runs and the record is freed.
void AudDataSourceRelease(AudDataSource* source);

// Null when the file cannot be opened for reading.
AudDataSource* AudDataSourceCreateFile(const char* path);
// Bytes offset .. offset + size of a file (size 0 or less: up to the file's end). Reads and seeks
// stay inside the range. Null when the file cannot be opened or offset or size is negative.
AudDataSource* AudDataSourceCreateFileRange(const char* path, std::int32_t offset, std::int32_t size);
// Over a memory block (one reference held).
AudDataSource* AudDataSourceCreateMemory(AudMemory* block);

// For the kinds: a source record over a context with the given operations (flags 3); null when memory
// runs out (the caller then frees its context).
AudDataSource* AudDataSourceCreateRecord(void* context,
                                         std::int64_t (*read)(void*, void*, std::int64_t, std::int64_t),
                                         int (*seek)(void*, std::int64_t, int), std::int64_t (*tell)(void*),
                                         void (*close)(void*));
