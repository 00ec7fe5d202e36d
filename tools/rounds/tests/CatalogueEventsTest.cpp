// Every event of the sample catalogue, as the game would load it: its level description, the lines
// of the map it names, its rounds undamaged with the checksums they were saved with, the level CRC
// its description stores, and tutorial elements (in every training round) whose links name another
// element of their round.
// The catalogue's coverage (event types, trainings, difficulties, trophies, unlocks, flags, maps)
// is printed and its spread asserted, so that a change of the content cannot quietly drop a kind.
// Its shape keeps the cases the menus and the profile must survive in play: a stage of training
// events alone, a stage with more playable events than the boards screen has icons, a first theme
// with the fourth stage the fast-forward tip looks at, and a save image the profile file can hold.

#include "powder/App/GameLevelData.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserPerformanceRecords.h"
#include "powder/GUI/LeaderboardsTVMenu.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TutorialElement.h"
#include "tools/rounds/EventLevel.h"
#include "tools/rounds/RoundsOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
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

// A stage of the catalogue: its folder ("W../S..") and its events' descriptions in order.
struct TStage
{
    std::string name;
    std::vector<CGameLevelData> events;

    int CountTraining() const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [](const CGameLevelData& e)
                                              { return e.m_nTargetType == CGameLevelData::kTrainingType; }));
    }
};

// Every stage of every theme, in name order, as the game orders them.
std::vector<TStage> Stages()
{
    std::map<std::string, TStage> stages;
    for (const fs::path& folder : EventFolders())
    {
        TStage& stage = stages[EventName(folder.parent_path())];
        stage.name = EventName(folder.parent_path());
        stage.events.push_back(ReadDescription(folder));
    }
    std::vector<TStage> ordered;
    for (auto& [name, stage] : stages)
        ordered.push_back(std::move(stage));
    return ordered;
}

// The size of the profile's save image for the catalogue, by the profile's own records.
std::size_t SaveImageSize(const std::vector<TStage>& stages)
{
    std::map<std::string, CUserThemePerformance> themes;
    for (const TStage& stage : stages)
    {
        auto record = std::make_unique<CUserStagePerformance>();
        for (std::size_t i = 0; i < stage.events.size(); ++i)
            record->m_Levels.push_back(std::make_unique<CUserLevelPerformance>());
        themes[stage.name.substr(0, stage.name.find('/'))].m_Stages.push_back(std::move(record));
    }
    std::size_t size = kSaveHeaderSize;
    for (const auto& [name, theme] : themes)
        size += theme.GetSavedSize();
    return size;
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
    // Every kind of training, from Slam to the general one.
    for (int nTraining = 0; nTraining <= CGameLevelData::kLastTrainingType; ++nTraining)
        EXPECT_TRUE(coverage.Has("TrainingType", nTraining)) << "no training of type " << nTraining;
    // Companion, key, and both at once.
    for (int nFlags : {1, 2, 3})
        EXPECT_TRUE(coverage.Has("UnlockingFlags", nFlags)) << "no event with UnlockingFlags " << nFlags;
    EXPECT_TRUE(coverage.Has("AbilityUnlock", CGameLevelData::kNoAbilityUnlock));
    EXPECT_GE(coverage.counts["AbilityUnlock"].size(), 4u) << "events unlock several abilities";
    EXPECT_GE(coverage.counts["TrophyType"].size(), 2u) << "in-event trophies of several types";
    // Every map of the content is played by some event.
    for (const fs::directory_entry& entry : fs::directory_iterator(kContent / "Data" / "Maps"))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".XML")
        {
            EXPECT_EQ(1u, coverage.maps.count(name)) << "no event plays " << name;
        }
    }
    EXPECT_GE(coverage.maps.size(), 4u);
}

TEST(CatalogueEventsTest, TheCatalogueHoldsTheShapesTheMenusAndTheProfileMustSurvive)
{
    const std::vector<TStage> stages = Stages();
    std::size_t nEvents = 0;
    bool bTrainingOnlyStage = false;
    bool bMorePlayableThanIcons = false;
    int nFirstThemeStages = 0;
    const std::string firstTheme = stages.empty() ? "" : stages[0].name.substr(0, stages[0].name.find('/'));
    for (const TStage& stage : stages)
    {
        const int nTraining = stage.CountTraining();
        const int nPlayable = static_cast<int>(stage.events.size()) - nTraining;
        std::printf("%-28s %zu events, %d training\n", stage.name.c_str(), stage.events.size(), nTraining);
        nEvents += stage.events.size();
        bTrainingOnlyStage = bTrainingOnlyStage || (nTraining > 0 && nPlayable == 0);
        bMorePlayableThanIcons = bMorePlayableThanIcons || nPlayable > kLeaderboardEventIcons;
        nFirstThemeStages += stage.name.rfind(firstTheme + "/", 0) == 0 ? 1 : 0;
    }
    EXPECT_TRUE(bTrainingOnlyStage) << "a stage of training events alone: board and pause moves skip it";
    EXPECT_TRUE(bMorePlayableThanIcons) << "a stage whose playable events outnumber the boards' icons";
    EXPECT_GT(nFirstThemeStages, kFastForwardStage) << "the stage the fast-forward tip's lock is read from";
    // The boards screen opens on its usual board when the catalogue registers it (three global
    // boards, then one an event in catalogue order).
    EXPECT_GT(static_cast<int>(nEvents) + kGlobalBoardCount, kDefaultLeaderboardBoard);

    // The save image grows with the catalogue; past the fixed 1000-byte file it is written in the
    // longer form, which has its own limit.
    const std::size_t nImage = SaveImageSize(stages);
    std::printf("save image: %zu bytes for %zu events (%s)\n", nImage, nEvents,
                nImage <= kSaveFileSize ? "the 1000-byte file" : "the longer form");
    EXPECT_LE(nImage, kSaveImageLimit);
}
} // namespace
