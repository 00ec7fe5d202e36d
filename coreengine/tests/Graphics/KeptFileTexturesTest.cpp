// The file textures kept from one level load to the next: what a load is given again, and when the
// kept references are given back.
#include "coreengine/Graphics/KeptFileTextures.h"
#include "coreengine/tests/Graphics/CountedTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
const std::vector<std::uint8_t> kFront = {'D', 'D', 'S', ' ', 1, 2, 3, 4};
const std::vector<std::uint8_t> kFrontEdited = {'D', 'D', 'S', ' ', 1, 2, 3, 5};
const std::vector<std::uint8_t> kBack = {'D', 'D', 'S', ' ', 9};

class KeptFileTexturesTest : public ::testing::Test
{
protected:
    // The level "Sample" loaded once, keeping the front made from kFront.
    void LoadSampleOnce()
    {
        m_Kept.BeginLevel("Sample");
        ASSERT_EQ(nullptr, m_Kept.Find(kFront, D3DFMT_UNKNOWN));
        m_Kept.Keep(kFront, D3DFMT_UNKNOWN, &m_Front);
        m_Kept.EndLevel();
        ASSERT_EQ(2u, m_Front.Count()) << "the creator's reference and the kept one";
    }

    // The textures outlive the kept list, which gives its references back when it goes.
    CCountedTexture m_Front;
    CCountedTexture m_Back;
    CKeptFileTextures m_Kept;
};

// Only the same bytes asked for in the same format, during a load of the same level, give the kept
// texture; anything else makes a new one.
TEST_F(KeptFileTexturesTest, OnlyTheSameBytesInTheSameFormatDuringALoadGiveTheKeptTexture)
{
    LoadSampleOnce();
    EXPECT_EQ(nullptr, m_Kept.Find(kFront, D3DFMT_UNKNOWN)) << "no load is open";

    m_Kept.BeginLevel("sample");
    EXPECT_EQ(nullptr, m_Kept.Find(kFrontEdited, D3DFMT_UNKNOWN)) << "a file edited since";
    EXPECT_EQ(nullptr, m_Kept.Find(kFront, D3DFMT_A8R8G8B8)) << "another format";
    EXPECT_EQ(nullptr, m_Kept.Find(kBack, D3DFMT_UNKNOWN));
    EXPECT_EQ(&m_Front, m_Kept.Find(kFront, D3DFMT_UNKNOWN)) << "the level's name ignores case";
    EXPECT_EQ(3u, m_Front.Count()) << "a reference for the caller";
    m_Kept.EndLevel();
    m_Front.Release();
}

// A load keeps what it asked for and gives back the rest when it ends; outside a load nothing is kept.
TEST_F(KeptFileTexturesTest, ALoadLetsGoOfWhatItDidNotAskForWhenItEnds)
{
    LoadSampleOnce();
    m_Kept.Keep(kBack, D3DFMT_UNKNOWN, &m_Back);
    EXPECT_EQ(1u, m_Back.Count()) << "made outside a load: not kept";

    m_Kept.BeginLevel("Sample");
    m_Kept.Keep(kBack, D3DFMT_UNKNOWN, &m_Back);
    m_Kept.EndLevel();
    EXPECT_EQ(1u, m_Front.Count()) << "not asked for by the second load";
    EXPECT_EQ(2u, m_Back.Count());
    EXPECT_EQ(1u, m_Kept.Count());

    m_Kept.ReleaseAll();
    EXPECT_EQ(1u, m_Back.Count());
    EXPECT_EQ(0u, m_Kept.Count());
}

// Another level's load starts without the last level's textures: two levels' pictures are never held
// at once.
TEST_F(KeptFileTexturesTest, AnotherLevelsLoadLetsGoOfTheKeptTexturesBeforeItStarts)
{
    LoadSampleOnce();
    m_Kept.BeginLevel("Cavern");
    EXPECT_EQ(1u, m_Front.Count());
    EXPECT_EQ(nullptr, m_Kept.Find(kFront, D3DFMT_UNKNOWN));
    m_Kept.EndLevel();
}
} // namespace
