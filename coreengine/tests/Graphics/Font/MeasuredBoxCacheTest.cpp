// The measured-box cache answers only for exactly the key a box was kept under, across its growth and
// its fresh start at capacity, for texts lying in their slot and texts too long for it.

#include "coreengine/Graphics/Font/MeasuredBoxCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

CMeasuredBoxCache::TKey KeyOf(const std::string& text)
{
    return CMeasuredBoxCache::TKey{1.0f, 0.0f, 0, 0x100, RECT{0, 0, 100, 50}, text.data(), text.size()};
}

// A distinct box per text, so that a box handed back for the wrong key shows.
CMeasuredBoxCache::TMeasured BoxFor(int n)
{
    return CMeasuredBoxCache::TMeasured{RECT{n, 0, n + 10, 20}, TTextLayout{1, 10.0f, 20.0f}};
}

const CMeasuredBoxCache::TMeasured* Find(const CMeasuredBoxCache& cache, const CMeasuredBoxCache::TKey& key)
{
    return cache.Find(key, CMeasuredBoxCache::Hash(key));
}

void Add(CMeasuredBoxCache& cache, const CMeasuredBoxCache::TKey& key, int n)
{
    cache.Add(key, CMeasuredBoxCache::Hash(key), BoxFor(n));
}

TEST(MeasuredBoxCacheTest, EveryPartOfTheKeyTellsBoxesApart)
{
    // The second long text differs from the first only past the bytes a slot holds itself.
    const std::string shortText = "Line 7";
    const std::string longText(80, 'a');
    const std::string longOther = std::string(79, 'a') + "b";
    std::vector<CMeasuredBoxCache::TKey> keys(9, KeyOf(shortText));
    keys[1].scale = 0.5f;
    keys[2].spacing = 2.0f;
    keys[3].encoding = 1;
    keys[4].flags = 0x110;
    keys[5].layoutBox.left = 10;
    keys[6].layoutBox.bottom = 51;
    keys[7] = KeyOf(longText);
    keys[8] = KeyOf(longOther);
    CMeasuredBoxCache cache;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(nullptr, Find(cache, keys[i])) << "not kept yet";
        Add(cache, keys[i], static_cast<int>(i));
    }
    EXPECT_EQ(keys.size(), cache.GetCount());
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CMeasuredBoxCache::TMeasured* pFound = Find(cache, keys[i]);
        ASSERT_NE(nullptr, pFound);
        EXPECT_EQ(static_cast<LONG>(i), pFound->box.left);
    }
    // A text that only starts like a kept one is another text.
    const std::string prefix = "Line";
    EXPECT_EQ(nullptr, Find(cache, KeyOf(prefix)));
}

TEST(MeasuredBoxCacheTest, BoxesSurviveGrowthAndTheCacheStartsAgainPastItsCapacity)
{
    const int capacity = static_cast<int>(CMeasuredBoxCache::kCapacity);
    std::vector<std::string> texts;
    for (int i = 0; i <= capacity; ++i)
        texts.push_back((i % 3 == 0 ? std::string(60, 'x') : std::string()) + "text " + std::to_string(i));
    CMeasuredBoxCache cache;
    for (int i = 0; i < capacity; ++i)
        Add(cache, KeyOf(texts[i]), i);
    ASSERT_EQ(static_cast<std::size_t>(capacity), cache.GetCount());
    for (int i = 0; i < capacity; ++i)
    {
        const CMeasuredBoxCache::TMeasured* pFound = Find(cache, KeyOf(texts[i]));
        ASSERT_NE(nullptr, pFound) << texts[i];
        ASSERT_EQ(i, pFound->box.left) << texts[i];
    }
    Add(cache, KeyOf(texts[capacity]), capacity);
    EXPECT_EQ(1u, cache.GetCount());
    EXPECT_EQ(nullptr, Find(cache, KeyOf(texts[0])));
    ASSERT_NE(nullptr, Find(cache, KeyOf(texts[capacity])));
    EXPECT_EQ(capacity, Find(cache, KeyOf(texts[capacity]))->box.left);
}

TEST(MeasuredBoxCacheTest, ANullTextIsTheEmptyText)
{
    CMeasuredBoxCache cache;
    const std::string empty;
    CMeasuredBoxCache::TKey none = KeyOf(empty);
    none.pText = nullptr;
    none.bytes = 5;
    Add(cache, none, 3);
    const CMeasuredBoxCache::TMeasured* pFound = Find(cache, KeyOf(empty));
    ASSERT_NE(nullptr, pFound);
    EXPECT_EQ(3, pFound->box.left);
}

} // namespace
