#pragma once

#include "powder/App/ComboVideoPlayer.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Trophies/TrophyList.h"

#include <string>
#include <vector>

// The game manager's neighbours that the level world reports to, noting what they are told.
class CRecordingCrowd final : public ICrowdSoundManager
{
public:
    void AddScore(float fAmount) override { m_Scores.push_back(fAmount); }
    void FadeOutPlaying() override { ++m_nFadeOuts; }
    std::vector<float> m_Scores;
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
    int m_nMammothCount = 0;
    std::vector<int> m_Achievements;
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
