#pragma once

// The lock-free hash table: (key, value) pairs in a fixed number of buckets, each a lock-free sorted
// list. Pairs are added by key and removed by key or in any order; the table keeps a count.

#include "lockfree/LfTypes.h"

#include <cstdint>

namespace lockfree
{

// The default hash: the high 32 bits of key * 0xFAF57CEE85433E40 + 0xFC2D7230D92F2EAC (mod 2^64),
// AND (bucketCount - 1); bucketCount must be a power of two.
std::uint32_t LfHashKey(LfKey key, std::uint32_t bucketCount);

// With the default hash the bucket count is raised to a power of two; with the caller's it stays.
// S_OK; E_INVALIDARG (null out-parameter, bucket count below 1 or above 0xFFFFFFF, wrong cbSize of
// either block, pfnAlloc without pfnFree); E_OUTOFMEMORY (also when nMaxCount allows fewer nodes
// than buckets).
LfResult LfHashTableCreate(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys,
                           std::int32_t bucketCount, LF_HANDLE* table);
int LfHashTableDestroy(LF_HANDLE table);
// S_OK; LF_E_FULL (no node, or the key exists and keys are unique); a converted wait result; E_INVALIDARG.
LfResult LfHashTableInsert(LF_HANDLE table, LfKey key, LfValue value);
// S_OK and the first pair of the first bucket that has one; LF_E_EMPTY; a converted wait result.
LfResult LfHashTableRemoveAny(LF_HANDLE table, LfValue* value);
// S_OK and the value of the oldest pair with the key; LF_E_EMPTY.
LfResult LfHashTableRemoveKey(LF_HANDLE table, LfKey key, LfValue* value);
int LfHashTableIsEmpty(LF_HANDLE table);
LfResult LfHashTableGetCount(LF_HANDLE table, std::int64_t* count);
LfResult LfHashTableGetMemorySize(LF_HANDLE table, std::int64_t* bytes);
// The bucket count the table was made with.
LfResult LfHashTableGetBucketCount(LF_HANDLE table, std::int64_t* buckets);
// Buckets in index order, each from its first pair; callback (context, value, node address).
LfResult LfHashTableEnumerate(LF_HANDLE table, void* context, LfEnumCallback callback);

} // namespace lockfree
