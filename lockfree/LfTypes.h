#pragma once

// Types shared by every container of the lock-free library: result codes, handles, values and the
// attribute blocks. The library is a leaf: it includes nothing of the rest of the program.

#include <cstddef>
#include <cstdint>

namespace lockfree
{

// Every public function returns a 32-bit result code shaped like a Windows result code.
using LfResult = std::int32_t;

constexpr LfResult LfCode(std::uint32_t bits)
{
    return static_cast<LfResult>(bits);
}

inline constexpr LfResult S_OK = 0;
inline constexpr LfResult LF_E_FULL = LfCode(0x80310001u);
inline constexpr LfResult LF_E_EMPTY = LfCode(0x80310002u);
inline constexpr LfResult LF_E_BADMODE = LfCode(0x80310003u);
inline constexpr LfResult LF_E_NOT_HELD = LfCode(0x80310004u);
inline constexpr LfResult LF_E_UPGRADE_PENDING = LfCode(0x80310005u);
inline constexpr LfResult LF_E_WRITER_WAITING = LfCode(0x80310006u);
inline constexpr LfResult LF_E_RECURSION = LfCode(0x80310007u);
inline constexpr LfResult E_INVALIDARG = LfCode(0x80070057u);
inline constexpr LfResult E_OUTOFMEMORY = LfCode(0x80070008u);
inline constexpr LfResult E_FAIL = LfCode(0x80004005u);
// What a wait that ran out of time returns, converted.
inline constexpr LfResult LF_E_TIMEOUT = LfCode(0x80070102u);

// The operating system's "timed out" wait result; internally it also means "nothing to take" or
// "no room to add".
inline constexpr LfResult LF_WAIT_TIMEOUT = 258;
// The operating system's wait-failure value, passed on unchanged.
inline constexpr LfResult LF_WAIT_FAILED = LfCode(0xFFFFFFFFu);
inline constexpr std::uint32_t LF_INFINITE = 0xFFFFFFFFu;

// Container values are wide enough to carry a pointer.
using LfValue = std::uint64_t;
using LfKey = std::uint32_t;

// A container handle. It names a slot of the library's handle table, never memory directly, so a
// destroyed or foreign handle is refused without touching freed memory.
struct LfContainer;
using LF_HANDLE = LfContainer*;

// A semaphore or event of the library, handed to wait callbacks.
class LfWaitObject;

using LfWaitCallback = LfResult (*)(void* context, LfWaitObject* object, std::uint32_t timeout,
                                    int alertable);
using LfAllocCallback = void* (*)(void* context, std::size_t bytes);
using LfFreeCallback = void (*)(void* context, void* memory);
// Enumeration: a non-zero result stops the walk and is returned.
using LfEnumCallback = LfResult (*)(void* context, LfValue value, void* node);
using LfCompareCallback = int (*)(LfKey a, LfKey b);
using LfHashCallback = std::uint32_t (*)(LfKey key, std::uint32_t bucketCount);

// dwFlags bits of LF_ATTRIBUTES.
inline constexpr std::uint32_t LF_ADD_MAY_WAIT = 0x4;
inline constexpr std::uint32_t LF_REMOVE_MAY_WAIT = 0x8;
inline constexpr std::uint32_t LF_SPIN_BEFORE_ADD_WAIT = 0x10;
inline constexpr std::uint32_t LF_SPIN_BEFORE_REMOVE_WAIT = 0x20;
inline constexpr std::uint32_t LF_ADD_WAIT_ALERTABLE = 0x40;
inline constexpr std::uint32_t LF_REMOVE_WAIT_ALERTABLE = 0x80;
inline constexpr std::uint32_t LF_UNIQUE_KEYS = 0x100;

// Optional creation attributes of the stack, queue, priority queue, hash table and deque.
// cbSize must be sizeof(LF_ATTRIBUTES).
struct LF_ATTRIBUTES
{
    std::uint32_t dwFlags;
    void* pAddWaitContext;
    void* pRemoveWaitContext;
    std::uint32_t dwAddTimeout;    // milliseconds; 0 does not wait; LF_INFINITE never times out
    std::uint32_t dwRemoveTimeout; // the same for removes
    LfWaitCallback pfnAddWait;
    LfWaitCallback pfnRemoveWait;
    std::uint32_t cbSize;
    std::int32_t nBlockSize; // nodes per block, kept within 16 to 256
    std::int32_t nMaxCount;  // most nodes ever owned; 0 or negative: no limit
    LfAllocCallback pfnAlloc;
    LfFreeCallback pfnFree;
    void* pAllocContext;
};

// Optional key callbacks of the priority queue and the hash table; cbSize must be
// sizeof(LF_KEY_CALLBACKS). A null callback keeps the default.
struct LF_KEY_CALLBACKS
{
    LfCompareCallback pfnCompare;
    LfHashCallback pfnHash;
    std::uint32_t cbSize;
};

// The allocator a container keeps: what alignment it guarantees and its callbacks.
struct LF_ALLOCATOR
{
    std::uint32_t nAlignment;
    void* pContext;
    LfAllocCallback pfnAlloc;
    LfFreeCallback pfnFree;
};

} // namespace lockfree
