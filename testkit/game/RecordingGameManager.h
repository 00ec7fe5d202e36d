#pragma once

#include "powder/App/ComboVideoPlayer.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Trophies/TrophyList.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The game manager's neighbours that the level world reports to, noting what they are told.
class CRecordingCrowd final : public ICrowdSoundManager
{
public:
    void AddScore(float fAmount) override { m_Scores.push_back(fAmount); }
    void CueCheer() override { ++m_nCheers; }
    void FadeOutPlaying() override { ++m_nFadeOuts; }
    void CueReaction(int nKind) override { m_Reactions.push_back(nKind); }
    std::vector<float> m_Scores;
    std::vector<int> m_Reactions;
    int m_nCheers = 0;
    int m_nFadeOuts = 0;
};

class CRecordingComboVideo final : public IComboVideoPlayer
{
public:
    void SwitchTo(const char* pszVideo) override { m_Videos.emplace_back(pszVideo); }
    void ShowAsTempSprite(const TComboVideoSprite& sprite) override { m_Sprites.push_back(sprite); }
    std::vector<std::string> m_Videos;
    std::vector<TComboVideoSprite> m_Sprites;
};

class CRecordingUserInformation final : public IUserInformation
{
public:
    void IncrementMammothCount() override { ++m_nMammothCount; }
    void AwardAchievementOnce(int nIndex) override { m_Achievements.push_back(nIndex); }
    bool HasStunt(int nStuntType) const override { return m_LockedStunts.count(nStuntType) == 0; }
    int CountStunt(int nStuntType) override
    {
        ++m_nStuntTotal;
        return ++m_StuntTotals[nStuntType];
    }
    void CountPod() override { ++m_nPodsTotal; }
    void CheckMilestoneAchievements() override { ++m_nMilestoneChecks; }
    CUserLevelPerformance* GetCurrentLevelRecord() override { return m_pLevelRecord; }
    int m_nMammothCount = 0;
    // The selected event's record; none unless a test hands one in (a player new to every event).
    CUserLevelPerformance* m_pLevelRecord = nullptr;
    std::vector<int> m_Achievements;
    // Stunt types the player has not unlocked; every other one is.
    std::set<int> m_LockedStunts;
    std::map<int, int> m_StuntTotals;
    int m_nStuntTotal = 0;
    int m_nPodsTotal = 0;
    int m_nMilestoneChecks = 0;
};

class CRecordingTrophyList final : public CTrophyList
{
public:
    void OnExplosionAll(int nSizeClass) override { m_Explosions.push_back(nSizeClass); }
    std::vector<int> m_Explosions;
};

// A game manager for tests with every neighbour above installed; it is the global game manager while
// it lives. Take a neighbour off (set its pointer to null) to play without it.
class CRecordingGameManager final : public CGameManager
{
public:
    CRecordingGameManager()
    {
        m_pTrophyList = &trophies;
        m_pCrowd = &crowd;
        m_pComboVideo = &comboVideo;
        m_pUserInformation = &user;
        m_pPrevious = gGlobalGameManager;
        gGlobalGameManager = this;
    }
    ~CRecordingGameManager() { gGlobalGameManager = m_pPrevious; }
    CRecordingGameManager(const CRecordingGameManager&) = delete;
    CRecordingGameManager& operator=(const CRecordingGameManager&) = delete;

    CRecordingTrophyList trophies;
    CRecordingCrowd crowd;
    CRecordingComboVideo comboVideo;
    CRecordingUserInformation user;

private:
    CGameManager* m_pPrevious = nullptr;
};
