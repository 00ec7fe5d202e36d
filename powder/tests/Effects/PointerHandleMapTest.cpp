#include "powder/Effects/PointerHandleMap.h"
#include "powder/Effects/ParticleOwners.h"
#include "powder/Effects/ParticleTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace
{
// Records laid out as a pool lays out its objects: consecutive, 16-byte aligned addresses.
struct alignas(16) TRecord
{
    char bytes[48];
};

// Every address of the model reads back its handle and every other address reads as absent.
void ExpectSameAsModel(const CPointerHandleMap& map, const std::map<const void*, std::uint32_t>& model,
                       const std::vector<TRecord>& records)
{
    ASSERT_EQ(model.size(), map.Size());
    for (const TRecord& record : records)
    {
        const std::uint32_t* pFound = map.Find(&record);
        const auto expected = model.find(&record);
        if (expected == model.end())
        {
            EXPECT_EQ(nullptr, pFound);
        }
        else
        {
            ASSERT_NE(nullptr, pFound);
            EXPECT_EQ(expected->second, *pFound);
        }
    }
}

class CStillOwner final : public IParticleTimedOwner
{
public:
    float GetRemainingTime() const override { return 1.0f; }
    float GetFadeTime() const override { return 0.0f; }
};
} // namespace

// Erasing shifts later entries of a probe run back: random inserts (some of addresses already stored)
// and erases over a pool's addresses (long runs, tables grown several times, wrap-around at the array's
// end) against an ordered map.
TEST(PointerHandleMap, RandomInsertsAndErasesMatchAnOrderedMap)
{
    std::vector<TRecord> records(3000);
    CPointerHandleMap map;
    std::map<const void*, std::uint32_t> model;
    std::mt19937 random(52);
    for (int nStep = 0; nStep < 40000; ++nStep)
    {
        const TRecord* pRecord = &records[random() % records.size()];
        // Inserts win over erases at first so that the table grows, then the two balance.
        const bool bInsert = random() % 8 < (nStep < 10000 ? 6u : 4u);
        if (bInsert)
        {
            // An address stored again takes the new handle.
            map.Insert(pRecord, static_cast<std::uint32_t>(nStep + 1));
            model[pRecord] = static_cast<std::uint32_t>(nStep + 1);
        }
        else if (!bInsert)
        {
            EXPECT_EQ(model.erase(pRecord) == 1, map.Erase(pRecord));
        }
        if (nStep % 5000 == 0)
            ExpectSameAsModel(map, model, records);
    }
    ExpectSameAsModel(map, model, records);
}

TEST(PointerHandleMap, EmptiedCompletelyAndFilledAgainLikeALevelReload)
{
    std::vector<TRecord> records(5000);
    CPointerHandleMap map;
    std::map<const void*, std::uint32_t> model;
    for (int nLoad = 0; nLoad < 3; ++nLoad)
    {
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            map.Insert(&records[i], static_cast<std::uint32_t>(i + 1));
            model.emplace(&records[i], static_cast<std::uint32_t>(i + 1));
        }
        ExpectSameAsModel(map, model, records);
        // Let go in the order the pools' records are destroyed, from the middle outwards.
        for (std::size_t i = records.size() / 2; i < records.size(); ++i)
            EXPECT_TRUE(map.Erase(&records[i]));
        for (std::size_t i = records.size() / 2; i-- > 0;)
            EXPECT_TRUE(map.Erase(&records[i]));
        model.clear();
        ExpectSameAsModel(map, model, records);
        EXPECT_FALSE(map.Erase(&records[0]));
    }
    map.Insert(nullptr, 7);
    EXPECT_EQ(0u, map.Size());
    EXPECT_EQ(nullptr, map.Find(nullptr));
    EXPECT_FALSE(map.Erase(nullptr));
}

// The owner table keeps its handles through many owners registered and retired in turns: a retired
// object's handle reads as no owner, the others still find theirs.
TEST(ParticleOwnerTable, OwnersRetiredBetweenOthersLeaveTheRestFindable)
{
    std::vector<CStillOwner> records(2000);
    const int nBefore = CountParticleOwners();
    std::vector<std::uint32_t> handles;
    for (CStillOwner& record : records)
        handles.push_back(RegisterParticleOwner(&record));
    for (std::size_t i = 0; i < records.size(); i += 3)
        RetireParticleOwner(&records[i]);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const bool bRetired = i % 3 == 0;
        EXPECT_EQ(bRetired ? kNoParticleOwner : handles[i], FindParticleOwner(&records[i])) << i;
        EXPECT_EQ(bRetired ? nullptr : static_cast<IParticleTimedOwner*>(&records[i]),
                  ParticleTimedOwner(handles[i]))
            << i;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (i % 3 != 0)
            RetireParticleOwner(&records[i]);
    }
    EXPECT_EQ(nBefore, CountParticleOwners());
}
