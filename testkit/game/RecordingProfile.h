#pragma once

#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"

#include <cstdint>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

// A profile that records what the score screens and the leaderboard reader ask of it: the result
// calls in order, the achievements, the own board entry; the stars it answers and the unlock notices
// it holds are set by the test. Its one level record stands for the current event.
class CRecordingProfile final : public IUserInformation
{
public:
    void IncrementMammothCount() override {}
    void AwardAchievementOnce(int nIndex) override { m_Achievements.push_back(nIndex); }
    bool HasStunt(int) const override { return true; }
    int CountStunt(int) override { return 0; }
    void CountPod() override {}
    void CheckMilestoneAchievements() override { ++m_nMilestoneChecks; }

    CUserLevelPerformance* GetCurrentLevelRecord() override { return &m_Record; }
    int EvaluateLevelStars(int* pStar2, int* pStar3) override
    {
        if (pStar2)
            *pStar2 = m_nStars >= 2;
        if (pStar3)
            *pStar3 = m_nStars >= 3;
        return m_nStars;
    }
    void OnEventFinished() override { m_Calls.push_back("finished"); }
    void MergeLevelStars() override { m_Calls.push_back("merge"); }
    int CommitLevelResults(int bSave) override
    {
        m_Calls.push_back(bSave ? "commit+save" : "commit");
        return 0;
    }
    int TakeUnlockEvent(int nKind, int nTheme, int nStage) override
    {
        for (auto it = m_Unlocks.begin(); it != m_Unlocks.end(); ++it)
        {
            if (*it == std::make_tuple(nKind, nTheme, nStage))
            {
                m_Unlocks.erase(it);
                return 1;
            }
        }
        return 0;
    }
    void StoreOwnBoardEntry(int nBoardIndex, std::uint32_t dwRank, std::uint32_t dwScore,
                            std::uint32_t dwLevelCRC, std::uint64_t qwClip) override
    {
        m_OwnEntries.push_back(TOwnEntry{nBoardIndex, dwRank, dwScore, dwLevelCRC, qwClip});
    }

    struct TOwnEntry
    {
        int nBoardIndex;
        std::uint32_t dwRank;
        std::uint32_t dwScore;
        std::uint32_t dwLevelCRC;
        std::uint64_t qwClip;
    };

    int m_nStars = 1;
    CUserLevelPerformance m_Record;
    std::vector<std::string> m_Calls;
    std::vector<int> m_Achievements;
    int m_nMilestoneChecks = 0;
    std::deque<std::tuple<int, int, int>> m_Unlocks;
    std::vector<TOwnEntry> m_OwnEntries;
};
