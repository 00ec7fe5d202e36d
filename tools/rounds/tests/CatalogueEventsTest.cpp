// Every event of the sample catalogue, as the game would load it: its level description, the lines
// of the map it names, its rounds undamaged with the checksums they were saved with, the level CRC
// its description stores, and tutorial elements (in every training round) whose links name another
// element of their round.
// The catalogue's coverage (event types, trainings, difficulties, trophies, unlocks, flags, maps)
// is printed and its spread asserted, so that a change of the content cannot quietly drop a kind.

#include "powder/App/GameLevelData.h"
#include "powder/Overlays/TutorialElement.h"
#include "tools/rounds/EventLevel.h"
#include "tools/rounds/RoundsOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path kContent = RE_CONTENT_SOURCE_DIR;

// The event folders of every theme and stage ("W../S../E.."), in name order.
std::vector<fs::path> EventFolders()
{
    std::vector<fs::path> events;
    const fs::path worlds = kContent / "Data" / "Worlds";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(worlds))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.size() > 1 && name[0] == 'E' &&
            fs::exists(entry.path() / "LevelInfo.XML"))
            events.push_back(entry.path());
    }
    std::sort(events.begin(), events.end());
    return events;
}

std::string EventName(const fs::path& folder)
{
    return fs::relative(folder, kContent / "Data" / "Worlds").generic_string();
}

CGameLevelData ReadDescription(const fs::path& folder)
{
    CGameLevelData level;
    level.Load(String((folder / "LevelInfo.XML").string().c_str()));
    return level;
}

// What the events of the catalogue cover, each value with the events that have it.
struct TCoverage
{
    std::map<std::string, std::map<int, int>> counts;
    std::set<std::string> maps;

    void Add(const CGameLevelData& level)
    {
        ++counts["TargetType"][level.m_nTargetType];
        if (level.m_nTargetType == CGameLevelData::kTrainingType)
            ++counts["TrainingType"][level.m_nTrainingType];
        ++counts["Difficulty"][level.m_nDifficulty];
        for (int nType : level.m_nTrophyType)
        {
            if (nType > 0)
                ++counts["TrophyType"][nType];
        }
        ++counts["AbilityUnlock"][level.m_nAbilityUnlock];
        ++counts["UnlockingFlags"][static_cast<int>(level.m_dwUnlockingFlags)];
        maps.insert(level.m_strMapName.c_str());
    }

    bool Has(const std::string& row, int nValue) const
    {
        const auto found = counts.find(row);
        return found != counts.end() && found->second.count(nValue) != 0;
    }

    void Print() const
    {
        for (const auto& [row, values] : counts)
        {
            std::printf("%-15s", row.c_str());
            for (const auto& [nValue, nEvents] : values)
                std::printf(" %d:%d", nValue, nEvents);
            std::printf("\n");
        }
        std::printf("%-15s", "Maps");
        for (const std::string& map : maps)
            std::printf(" %s", map.c_str());
        std::printf("\n");
    }
};

TEST(CatalogueEventsTest, EveryEventLoadsWithItsStoredLevelCRCAndResolvedTutorialLinks)
{
    const std::vector<fs::path> events = EventFolders();
    ASSERT_GE(events.size(), 24u) << "the sample catalogue";
    CLevelWithoutClips companions;
    for (const fs::path& folder : events)
    {
        SCOPED_TRACE(EventName(folder));
        const CGameLevelData description = ReadDescription(folder);
        ASSERT_GT(description.m_nRoundCount, 0) << "an event plays at least one round";
        CEventLevel level;
        std::vector<std::string> problems;
        const fs::path map = kContent / "Data" / "Maps" / description.m_strMapName.c_str();
        ASSERT_TRUE(level.Load(folder.string(), map.string(), problems))
            << (problems.empty() ? "" : problems[0]);
        EXPECT_TRUE(problems.empty()) << problems[0];
        ASSERT_EQ(description.m_nRoundCount, level.Scene().m_Rounds.GetSize());
        EXPECT_EQ(description.m_dwLevelCRC32, level.ComputedLevelCRC())
            << "set LevelCRC32 in LevelInfo.XML to what re-rounds prints for the event";
        const bool bTraining = description.m_nTargetType == CGameLevelData::kTrainingType;
        for (const CGameRound* pRound : level.Scene().m_Rounds)
        {
            EXPECT_EQ(pRound->m_dwSavedCRC, pRound->m_dwCurrentCRC) << "a round file changed by hand";
            if (bTraining)
            {
                EXPECT_FALSE(pRound->m_TutorialElements.IsEmpty()) << "a training round teaches nothing";
            }
            for (const CTutorialElement* pElement : pRound->m_TutorialElements)
            {
                if (pElement->m_nLinkIndex == kNoTutorialLink)
                    continue;
                EXPECT_NE(nullptr, pElement->m_pLinked)
                    << "link " << pElement->m_nLinkIndex << " names no element";
                EXPECT_NE(pElement, pElement->m_pLinked) << "an element linked to itself";
            }
        }
    }
}

TEST(CatalogueEventsTest, TheCatalogueCoversEveryEventTypeDifficultyAndUnlock)
{
    TCoverage coverage;
    for (const fs::path& folder : EventFolders())
        coverage.Add(ReadDescription(folder));
    coverage.Print();

    // Training, Master Shots, Freestyle, the coin hunt, Combo Rush, the qualification and the stage's
    // unnumbered event.
    for (int nType : {4, 10, 20, 30, 40, 50, 60})
        EXPECT_TRUE(coverage.Has("TargetType", nType)) << "no event of TargetType " << nType;
    for (int nDifficulty = 0; nDifficulty <= 3; ++nDifficulty)
        EXPECT_TRUE(coverage.Has("Difficulty", nDifficulty)) << "no event of Difficulty " << nDifficulty;
    // The trainings with a title clip of their own, and the general one.
    for (int nTraining : {0, 1, 2, 5, 11})
        EXPECT_TRUE(coverage.Has("TrainingType", nTraining)) << "no training of type " << nTraining;
    // Companion, key, and both at once.
    for (int nFlags : {1, 2, 3})
        EXPECT_TRUE(coverage.Has("UnlockingFlags", nFlags)) << "no event with UnlockingFlags " << nFlags;
    EXPECT_TRUE(coverage.Has("AbilityUnlock", CGameLevelData::kNoAbilityUnlock));
    EXPECT_GE(coverage.counts["AbilityUnlock"].size(), 4u) << "events unlock several abilities";
    EXPECT_GE(coverage.counts["TrophyType"].size(), 2u) << "in-event trophies of several types";
    EXPECT_GE(coverage.maps.size(), 2u);
}
} // namespace
