/*
 * Drives the hash table through its public calls: creation rules, insertion, removal by key or
 * from any bucket, counting and the default hash formula. Tests that need their own bucket choice
 * pass a callback block built by HashCallbacks, and the others pass null and get the built-in
 * hash. Each test creates its own table and destroys it at the end, so no state is shared.
 * Failures are read from result codes, where LF_E_EMPTY means nothing was found and LF_E_FULL also
 * covers a refused duplicate.
 */
#include "lockfree/LfHashTable.h"
#include "lockfree/tests/LfTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace lockfree;
using lockfree::testing::MakeAttributes;

namespace
{

// Keeps the result below the bucket count for any count, which matters because a caller's hash may
// be given a count that is not a power of two.
std::uint32_t ModuloHash(LfKey key, std::uint32_t buckets)
{
    return key % buckets;
}

// For the small keys used here the result is at or above the bucket count: with 10 buckets, key 0
// gives 10 and key 49 gives 59.
std::uint32_t OutOfRangeHash(LfKey key, std::uint32_t buckets)
{
    return key + buckets;
}

LF_KEY_CALLBACKS HashCallbacks(LfHashCallback hash)
{
    // Zeroing first leaves the callbacks other than the hash null, and cbSize must hold the
    // structure's size.
    LF_KEY_CALLBACKS keys{};
    keys.cbSize = sizeof(keys);
    keys.pfnHash = hash;
    return keys;
}

// Gives 0 when the query fails, which matches no expected bucket count, so the caller's comparison
// fails as well.
std::int64_t BucketsOf(LF_HANDLE table)
{
    std::int64_t buckets = 0;
    EXPECT_EQ(LfHashTableGetBucketCount(table, &buckets), S_OK);
    return buckets;
}

} // namespace

TEST(HashTableCreate, BucketCountRoundsUpOnlyForTheDefaultHash)
{
    struct Case
    {
        std::int32_t asked;
        bool callerHash;
        std::int64_t made;
    };
    // The default hash picks a bucket with a mask and so needs a power of two: 100 becomes 128 and
    // 257 becomes 512, while 1 and 128 stay. A caller's hash gets the 100 it asked for.
    const Case cases[] = {
        {100, false, 128}, {100, true, 100}, {1, false, 1}, {128, false, 128}, {257, false, 512}};
    for (const Case& c : cases)
    {
        const LF_KEY_CALLBACKS keys = HashCallbacks(&ModuloHash);
        LF_HANDLE table = nullptr;
        ASSERT_EQ(LfHashTableCreate(nullptr, c.callerHash ? &keys : nullptr, c.asked, &table), S_OK);
        EXPECT_EQ(BucketsOf(table), c.made) << c.asked;
        LfHashTableDestroy(table);
    }
}

TEST(HashTableCreate, RefusesBadBucketCountsAndTooSmallLimits)
{
    LF_HANDLE table = nullptr;
    EXPECT_EQ(LfHashTableCreate(nullptr, nullptr, 0, &table), E_INVALIDARG);
    EXPECT_EQ(LfHashTableCreate(nullptr, nullptr, -4, &table), E_INVALIDARG);
    EXPECT_EQ(LfHashTableCreate(nullptr, nullptr, 0x10000000, &table), E_INVALIDARG);
    // A limit of 100 cannot serve 128 buckets, so creation itself fails rather than a later
    // insert.
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 100);
    EXPECT_EQ(LfHashTableCreate(&attributes, nullptr, 128, &table), E_OUTOFMEMORY);
    // None of the four refused calls may have written a handle.
    EXPECT_EQ(table, nullptr);
}

TEST(HashTable, EqualKeysCountTwiceAndLeaveInInsertionOrder)
{
    LF_HANDLE table = nullptr;
    ASSERT_EQ(LfHashTableCreate(nullptr, nullptr, 16, &table), S_OK);
    // The values differ while the key is the same, so the removals below show which pair left
    // first.
    ASSERT_EQ(LfHashTableInsert(table, 7, 700), S_OK);
    ASSERT_EQ(LfHashTableInsert(table, 7, 701), S_OK);
    std::int64_t count = 0;
    ASSERT_EQ(LfHashTableGetCount(table, &count), S_OK);
    EXPECT_EQ(count, 2);
    LfValue value = 0;
    ASSERT_EQ(LfHashTableRemoveKey(table, 7, &value), S_OK);
    EXPECT_EQ(value, 700u);
    ASSERT_EQ(LfHashTableRemoveKey(table, 7, &value), S_OK);
    EXPECT_EQ(value, 701u);
    EXPECT_EQ(LfHashTableRemoveKey(table, 7, &value), LF_E_EMPTY);
    LfHashTableGetCount(table, &count);
    EXPECT_EQ(count, 0);
    LfHashTableDestroy(table);
}

TEST(HashTable, RemoveAnyDrainsEveryBucketAndThenReportsEmpty)
{
    LF_HANDLE table = nullptr;
    ASSERT_EQ(LfHashTableCreate(nullptr, nullptr, 8, &table), S_OK);
    for (LfKey key = 0; key < 200; ++key)
    {
        // Multiplying by 7919 spreads the keys, and the largest, 199 * 7919 = 1575881, still fits
        // in 32 bits, so all 200 are distinct. The value is the plain index, which identifies each
        // pair.
        ASSERT_EQ(LfHashTableInsert(table, key * 7919, key), S_OK);
    }
    EXPECT_EQ(LfHashTableIsEmpty(table), 0);
    std::set<LfValue> values;
    LfValue value = 0;
    while (LfHashTableRemoveAny(table, &value) == S_OK)
    {
        // The set refuses a value it already holds, so a pair handed out twice fails here, and the
        // size check below catches a lost one.
        EXPECT_TRUE(values.insert(value).second);
    }
    EXPECT_EQ(values.size(), 200u);
    EXPECT_EQ(LfHashTableRemoveAny(table, &value), LF_E_EMPTY);
    EXPECT_EQ(LfHashTableIsEmpty(table), 1);
    LfHashTableDestroy(table);
}

TEST(HashTable, UniqueKeysRefuseDuplicates)
{
    const LF_ATTRIBUTES attributes = MakeAttributes(16, 0, LF_UNIQUE_KEYS);
    LF_HANDLE table = nullptr;
    ASSERT_EQ(LfHashTableCreate(&attributes, nullptr, 4, &table), S_OK);
    EXPECT_EQ(LfHashTableInsert(table, 9, 1), S_OK);
    // The table has no limit, so LF_E_FULL can only come from the duplicate key.
    EXPECT_EQ(LfHashTableInsert(table, 9, 2), LF_E_FULL);
    std::int64_t count = 0;
    LfHashTableGetCount(table, &count);
    EXPECT_EQ(count, 1);
    LfHashTableDestroy(table);
}

TEST(HashTable, AnOutOfRangeCallerHashStaysInsideTheTable)
{
    const LF_KEY_CALLBACKS keys = HashCallbacks(&OutOfRangeHash);
    LF_HANDLE table = nullptr;
    ASSERT_EQ(LfHashTableCreate(nullptr, &keys, 10, &table), S_OK);
    for (LfKey key = 0; key < 50; ++key)
    {
        ASSERT_EQ(LfHashTableInsert(table, key, key), S_OK);
    }
    // Finding every key again shows that insert and remove bring an out-of-range hash to the same
    // bucket.
    for (LfKey key = 0; key < 50; ++key)
    {
        LfValue value = 0;
        ASSERT_EQ(LfHashTableRemoveKey(table, key, &value), S_OK);
        EXPECT_EQ(value, key);
    }
    LfHashTableDestroy(table);
}

TEST(HashTable, DefaultHashMatchesItsFormula)
{
    // With key 0 the product vanishes and only the added constant is left. Its upper half is
    // 0xFC2D7230, and the 16-bit mask leaves bucket 0x7230.
    EXPECT_EQ(LfHashKey(0, 1u << 16), static_cast<std::uint32_t>(0xFC2D7230D92F2EACu >> 32) & 0xFFFF);
    // The key is widened to 64 bits before multiplying. The sum wraps modulo 2^64, and the bucket
    // comes from its upper 32 bits.
    const std::uint64_t mixed = std::uint64_t{12345} * 0xFAF57CEE85433E40u + 0xFC2D7230D92F2EACu;
    EXPECT_EQ(LfHashKey(12345, 1024), static_cast<std::uint32_t>(mixed >> 32) & 1023);
}

TEST(HashTable, BadHandlesAreRefused)
{
    std::int64_t number = 0;
    EXPECT_EQ(LfHashTableInsert(nullptr, 1, 1), E_INVALIDARG);
    EXPECT_EQ(LfHashTableRemoveAny(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(LfHashTableRemoveKey(nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(LfHashTableGetCount(nullptr, &number), E_INVALIDARG);
    // A null handle counts as empty and as destroyed, so these two calls give 1 while the others
    // give an error.
    EXPECT_EQ(LfHashTableIsEmpty(nullptr), 1);
    EXPECT_EQ(LfHashTableDestroy(nullptr), 1);
}
