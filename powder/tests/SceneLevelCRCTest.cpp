/*
 * Checks the checksum that CalculateLevelCRC() stores in the attached level record. The fixture
 * attaches a record, the tests fill rounds with powders, and Calculate() runs the scene's sum and
 * reads it back. Two tests assemble the expected bytes themselves, ball positions first, then
 * scale, speed and a trailer, and run ComputeCRC32 over them; other tests compare sums before and
 * after a change.
 */
#include "SceneFixture.h"
#include "coreengine/Checksum/Crc32.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameSettings.h"
#include "powder/Round/GameRound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
class LevelCRCTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Two different values, so a sum with scale and speed swapped would not match.
        level.m_fScale = 1.5f;
        level.m_fSpeed = 2.0f;
        scene->m_pLevelData = &level;
    }
    void TearDown() override
    {
        // The record is a member of this fixture, so it is detached before the base teardown deals
        // with the scene.
        scene->m_pLevelData = nullptr;
        scene->m_Rounds.DeleteAll();
        SceneTest::TearDown();
    }

    CGameRound& AddRound()
    {
        auto* pRound = new CGameRound();
        scene->m_Rounds.Add(pRound);
        return *pRound;
    }

    // The round stores a copy, so the reference returned is to the array's element: an edit
    // through it reaches what the scene sums.
    static PowderLoadInfo& AddPowder(CGameRound& round, const std::vector<D3DXVECTOR2>& positions)
    {
        PowderLoadInfo powder;
        powder.m_nBallCount = static_cast<int>(positions.size());
        for (const D3DXVECTOR2& vPosition : positions)
        {
            powder.m_Positions.Add(vPosition);
            powder.m_Radii.Add(10.0f);
        }
        round.m_Powders.Add(powder);
        return round.m_Powders[round.m_Powders.GetSize() - 1];
    }

    // The expected stream, built independently: little-endian words appended one by one.
    static void Append(std::vector<unsigned char>& bytes, std::uint32_t dwValue)
    {
        // Lowest byte first: 1.5f, bits 0x3FC00000, goes in as 00 00 C0 3F.
        for (int nShift = 0; nShift < 32; nShift += 8)
            bytes.push_back(static_cast<unsigned char>(dwValue >> nShift));
    }
    static void Append(std::vector<unsigned char>& bytes, float fValue)
    {
        std::uint32_t dwBits = 0;
        std::memcpy(&dwBits, &fValue, sizeof(dwBits));
        Append(bytes, dwBits);
    }
    void AppendLevelTail(std::vector<unsigned char>& bytes) const
    {
        Append(bytes, level.m_fScale);
        Append(bytes, level.m_fSpeed);
        bytes.insert(bytes.end(), {0x21, 0xF1, 0xED, 0xCE});
    }

    std::uint32_t Calculate()
    {
        scene->CalculateLevelCRC();
        return level.m_dwLevelCRC32;
    }

    CGameLevelData level;
};

TEST_F(LevelCRCTest, ALevelWithoutBallsSumsOnlyScaleSpeedAndTrailer)
{
    AddRound();
    std::vector<unsigned char> expected;
    AppendLevelTail(expected);
    ASSERT_EQ(12u, expected.size());
    EXPECT_EQ(ComputeCRC32(expected.data(), expected.size()), Calculate());
}

TEST_F(LevelCRCTest, EachPositionArrayIsFedOncePerBallOverEveryRound)
{
    const std::vector<D3DXVECTOR2> triple = {{1.0f, 2.0f}, {3.0f, -4.0f}, {5.5f, 6.0f}};
    const std::vector<D3DXVECTOR2> single = {{-7.0f, 8.25f}};
    AddPowder(AddRound(), triple);
    CGameRound& second = AddRound();
    // A powder without balls adds no bytes and must not disturb the powder after it.
    AddPowder(second, {});
    AddPowder(second, single);

    std::vector<unsigned char> expected;
    for (int nRepeat = 0; nRepeat < 3; ++nRepeat)
    {
        for (const D3DXVECTOR2& vPosition : triple)
        {
            Append(expected, vPosition.x);
            Append(expected, vPosition.y);
        }
    }
    Append(expected, single[0].x);
    Append(expected, single[0].y);
    AppendLevelTail(expected);
    // The first powder gives 3 repeats of 3 positions of 8 bytes, 72; the single ball gives 8 and
    // the tail 12.
    ASSERT_EQ(72u + 8u + 12u, expected.size());
    EXPECT_EQ(ComputeCRC32(expected.data(), expected.size()), Calculate());
}

TEST_F(LevelCRCTest, OnlyBallPositionsAndTheLevelClockChangeTheValue)
{
    CGameRound& round = AddRound();
    PowderLoadInfo& powder = AddPowder(round, {{1.0f, 2.0f}, {3.0f, 4.0f}});
    const std::uint32_t dwOriginal = Calculate();
    EXPECT_EQ(dwOriginal, Calculate());

    // Radii and targets are not part of the stream, so these edits must leave the sum alone.
    powder.m_Radii[0] = 99.0f;
    round.m_Targets.Add(CRoundTarget());
    EXPECT_EQ(dwOriginal, Calculate());

    powder.m_Positions[1].x += 0.5f;
    const std::uint32_t dwMoved = Calculate();
    EXPECT_NE(dwOriginal, dwMoved);

    level.m_fSpeed = 3.0f;
    EXPECT_NE(dwMoved, Calculate());
}

// On a processor flagged as not Intel the value in memory is the file's with bit 0 inverted, as the
// level description's reader gives it: an unchanged level is not taken for a changed one.
TEST_F(LevelCRCTest, ANonIntelProcessorFlipsBitZeroAsTheLevelDescriptionDoes)
{
    AddPowder(AddRound(), {{1.0f, 2.0f}, {3.0f, 4.0f}});
    const std::uint32_t dwFileValue = Calculate();
    // The setting is global, so it is put back to 0 below; a failed EXPECT does not leave the
    // test, so the reset is still reached.
    gGameSettings.NonIntelProcessor = 1;
    EXPECT_EQ(dwFileValue ^ 1u, Calculate());
    EXPECT_EQ(dwFileValue ^ 1u, Calculate()) << "the flip is of the computed value, not of the stored one";
    gGameSettings.NonIntelProcessor = 0;
}

TEST_F(LevelCRCTest, WithoutALevelRecordNothingIsStored)
{
    AddPowder(AddRound(), {{1.0f, 2.0f}});
    scene->m_pLevelData = nullptr;
    scene->CalculateLevelCRC();
    // Calculate() was not called before the detach, so zero here shows that nothing was written.
    EXPECT_EQ(0u, level.m_dwLevelCRC32);
}
} // namespace
