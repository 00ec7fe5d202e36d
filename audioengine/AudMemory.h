#pragma once

// A reference-counted block of bytes that owns its data (engine memory).

#include <cstdint>

struct AudMutex;
struct AudDataSource;

struct AudMemory
{
    std::uint8_t* data;
    std::int32_t size;
    std::int32_t refs;
    AudMutex* mutex;
};

// A block with its own copy of the bytes, count 1; null when memory runs out or size is negative.
AudMemory* AudMemoryCreate(const void* data, std::int32_t size);
// Copies the bytes when copy is nonzero, else adopts the pointer (which must be engine memory).
AudMemory* AudMemoryCreateFromData(void* data, std::int32_t size, int copy);
// Every byte the source delivers, read in steps of 4096 bytes until a step reads nothing.
AudMemory* AudMemoryCreateFromDataSource(AudDataSource* source);
const std::uint8_t* AudMemoryGetData(const AudMemory* block);
std::int32_t AudMemoryGetSize(const AudMemory* block);
void AudMemoryAcquire(AudMemory* block);
void AudMemoryRelease(AudMemory* block);
