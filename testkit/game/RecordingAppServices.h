/*
 * Stands in for the menus, sound, user services and profile, so that a test can run game code and
 * read back what it asked for. Calls land in public lists, counters and last-value fields, and
 * many answers come from fields the test sets beforehand. Fakes given the same CCallLog write to
 * it in call order, which shows the order across neighbours. CScopedAppServices installs the sound
 * and user fakes through global setters; the menu and profile fakes do not install themselves.
 */
#pragma once

#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/App/UserManager.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

// Fakes of the game manager's neighbours (menus, sound, online services, profile). Each notes what it
// is asked in its own list and, when given one, in a shared log of calls in order.

class CCallLog
{
public:
    void Note(const std::string& call) { m_Calls.push_back(call); }
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Clear() { m_Calls.clear(); }

private:
    std::vector<std::string> m_Calls;
};

// Menu state here is plain data that nothing advances on its own. SetState() changes the current
// state at once and leaves m_nNextState to the test, so no transition is played out.
class CRecordingGameMenu final : public IGameMenu
{
public:
    // The log is borrowed, not owned: it must outlive this object, and null turns shared logging
    // off.
    explicit CRecordingGameMenu(CCallLog* pLog = nullptr) : m_pLog(pLog) {}

    void Teardown() override { Note("GameMenu::Teardown"); }
    void Update() override
    {
        // Noted before the hook runs, so anything the hook logs comes after this line.
        Note("GameMenu::Update");
        if (m_OnUpdate)
            m_OnUpdate();
    }
    void Render() override { Note("GameMenu::Render"); }
    void SetState(int nState, int) override
    {
        Note("GameMenu::SetState " + std::to_string(nState));
        m_States.push_back(nState);
        m_nState = nState;
    }
    void StartStage(int) override
    {
        Note("GameMenu::StartStage");
        ++m_nStageStarts;
    }
    int GetState() const override { return m_nState; }
    int GetNextState() const override { return m_nNextState; }
    // The history is a stack with the newest state at the back; duplicates are kept, and pushes
    // are not written to the shared log.
    void PushHistory(int nState) override { m_History.push_back(nState); }
    int PopHistory() override
    {
        if (m_History.empty())
            return -1;
        const int last = m_History.back();
        m_History.pop_back();
        return last;
    }
    int IsHistoryEmpty() const override { return m_History.empty() ? 1 : 0; }
    int IsInHistory(int nState) const override
    {
        for (int state : m_History)
        {
            if (state == nState)
                return 1;
        }
        return 0;
    }
    int IsMenuActive() const override { return m_bMenuActive; }
    int IsTransitionBusy() const override { return m_bTransitionBusy; }
    int GetPendingNotification() const override { return m_nPendingNotification; }
    void ClearPendingNotification() override { m_nPendingNotification = kNoNotification; }
    void RefreshRankBar() override { ++m_nRankBarRefreshes; }
    void SetNewlyUnlockedTheme(int nTheme) override { m_nNewlyUnlockedTheme = nTheme; }
    void ShowClipPlaybackHint() override { ++m_nClipHints; }
    void LoadAssets() override { Note("GameMenu::LoadAssets"); }
    // Slots 0 to 4 exist; any other answers -1 instead of reading outside the array, so slot 4
    // gives m_anTipValues[4] and slot 5 gives -1.
    int GetTipValue(int nSlot) const override { return nSlot >= 0 && nSlot < 5 ? m_anTipValues[nSlot] : -1; }

    int m_anTipValues[5] = {};
    int m_nState = 0;
    int m_nNextState = 0;
    int m_bMenuActive = 0;
    int m_bTransitionBusy = 0;
    int m_nPendingNotification = kNoNotification;
    int m_nStageStarts = 0;
    int m_nNewlyUnlockedTheme = -1;
    int m_nClipHints = 0;
    int m_nRankBarRefreshes = 0;
    // Runs inside each update step, to look at the game as the menus see it.
    std::function<void()> m_OnUpdate;
    std::vector<int> m_History;
    std::vector<int> m_States;

private:
    void Note(const std::string& call)
    {
        if (m_pLog)
            m_pLog->Note(call);
    }
    CCallLog* m_pLog;
};

// Plays nothing and answers with the values set in its fields. The engine volume and music target
// calls leave no trace, and the three float arguments of PlaySound() are dropped.
class CRecordingGameAudio final : public IGameAudio
{
public:
    explicit CRecordingGameAudio(CCallLog* pLog = nullptr) : m_pLog(pLog) {}

    void LoadStartupSounds() override { Note("Audio::LoadStartupSounds"); }
    void LoadSoundEffects() override { Note("Audio::LoadSoundEffects"); }
    void PlaySound(int nSoundId, float, float, float) override
    {
        m_Sounds.push_back(nSoundId);
        Note("Audio::PlaySound " + std::to_string(nSoundId));
    }
    // The out values are filled in even when m_bVoices makes the call return false. The length
    // shrinks as the pitch rises: the default 0.5 seconds at pitch 2 gives 0.25. The pitch must
    // not be zero, as it is the divisor.
    bool PlayVoiceLine(int nSoundId, float fPitch, float& fSeconds, int& nVariant) override
    {
        m_VoiceLines.push_back(nSoundId);
        m_VoicePitches.push_back(fPitch);
        fSeconds = m_fVoiceSeconds / fPitch;
        nVariant = m_nVoiceVariant;
        Note("Audio::PlayVoiceLine " + std::to_string(nSoundId));
        return m_bVoices;
    }
    void SetEngineVolumes(float, float) override {}
    int IsMenuMusicOn() const override { return m_bMenuMusicOn; }
    int ChooseNextTrack(int nKind) override
    {
        m_TrackKinds.push_back(nKind);
        return m_nNextTrack;
    }
    void ChangeMenuTrack(int nLoop) override
    {
        // Starting a menu track turns the flag on, so a later IsMenuMusicOn() answers 1. Nothing
        // in this class turns it off again; a test clears the field itself.
        m_bMenuMusicOn = 1;
        ++m_nMenuMusicStarts;
        m_MenuTracks.push_back(nLoop);
        Note("Audio::ChangeMenuTrack");
    }
    void ChangeLevelTrack(int nLoop) override
    {
        m_LevelTracks.push_back(nLoop);
        Note("Audio::ChangeLevelTrack " + std::to_string(nLoop));
    }
    void SetMenuMusicTarget(float, float, float, float) override {}
    void SetLevelMusicTarget(float, float, float, float) override {}
    void SetMusicSpeed(float fFactor) override
    {
        m_fMusicSpeed = fFactor;
        Note("Audio::SetMusicSpeed");
    }
    void SetInPlay(int bInPlay) override
    {
        m_bInPlay = bInPlay;
        Note("Audio::SetInPlay");
    }
    void SetWindowVolume(float fFactor) override { m_fWindowVolume = fFactor; }
    void Update() override { Note("Audio::Update"); }
    void ReleaseSounds() override { Note("Audio::ReleaseSounds"); }

    int m_bMenuMusicOn = 0;
    int m_nMenuMusicStarts = 0;
    // What ChooseNextTrack answers, and the kinds it was asked for.
    int m_nNextTrack = 0;
    std::vector<int> m_TrackKinds;
    std::vector<int> m_MenuTracks;
    std::vector<int> m_LevelTracks;
    float m_fMusicSpeed = 0.0f;
    // Starts at -1, which is neither 0 nor 1, so a test can tell a SetInPlay(0) from no call at
    // all.
    int m_bInPlay = -1;
    float m_fWindowVolume = -1.0f;
    std::vector<int> m_Sounds;
    // The voice lines asked for, their pitches, and what every line answers.
    std::vector<int> m_VoiceLines;
    std::vector<float> m_VoicePitches;
    float m_fVoiceSeconds = 0.5f;
    int m_nVoiceVariant = 0;
    bool m_bVoices = true;

private:
    void Note(const std::string& call)
    {
        if (m_pLog)
            m_pLog->Note(call);
    }
    CCallLog* m_pLog;
};

// Only Update() reaches the shared log; session calls, presence pads and achievements go to this
// object's own lists. ClearAllAchievements() is counted but leaves m_Achievements untouched.
class CRecordingUserManager final : public IUserManager
{
public:
    explicit CRecordingUserManager(CCallLog* pLog = nullptr) : m_pLog(pLog) {}

    void Update() override
    {
        if (m_pLog)
            m_pLog->Note("UserManager::Update");
    }
    int IsOverlayActive() const override { return m_bOverlayActive; }
    void SetPresenceMode(int nPad) override { m_Presence.push_back(nPad); }
    int IsStatsSessionOpen() const override { return m_bSessionOpen; }
    // Keeps flag and list in step: after BeginStatsSession(2), IsStatsSessionOpen() answers 1 and
    // m_SessionCalls ends with "Begin 2". A second begin is not refused and adds another entry.
    void BeginStatsSession(int nArg) override
    {
        m_bSessionOpen = 1;
        m_SessionCalls.push_back("Begin " + std::to_string(nArg));
    }
    void EndStatsSession(int nArg) override
    {
        m_bSessionOpen = 0;
        m_SessionCalls.push_back("End " + std::to_string(nArg));
    }
    void AwardAchievement(int nAchievement) override { m_Achievements.push_back(nAchievement); }
    void ClearAllAchievements() override { ++m_nAchievementClears; }
    void ClearPendingStats() override { m_SessionCalls.push_back("ClearPending"); }
    int IsSignedIn() const override { return m_bSignedIn; }

    int m_bSignedIn = 1;
    int m_bOverlayActive = 0;
    int m_bSessionOpen = 0;
    std::vector<int> m_Presence;
    std::vector<std::string> m_SessionCalls;
    // The achievements sent, in order.
    std::vector<int> m_Achievements;
    int m_nAchievementClears = 0;

private:
    CCallLog* m_pLog;
};

// A profile with one event record, which the end of an event writes into. It notes the front end's
// profile calls in the call log, and records what the score screens and the leaderboard reader ask of
// it: the result calls in order, the achievements, the own board entry. The stars it answers and the
// unlock notices it holds are set by the test.
class CRecordingProfile final : public IUserInformation
{
public:
    explicit CRecordingProfile(CCallLog* pLog = nullptr) : m_pLog(pLog) {}

    void IncrementMammothCount() override {}
    void AwardAchievementOnce(int nIndex) override { m_Achievements.push_back(nIndex); }
    bool HasStunt(int) const override { return true; }
    int CountStunt(int) override { return 0; }
    void CountPod() override {}
    void CheckMilestoneAchievements() override { ++m_nMilestoneChecks; }
    void Load() override { Note("Profile::Load"); }
    int Save() override
    {
        Note("Profile::Save");
        return 1;
    }
    void UpdateUGC() override { Note("Profile::UpdateUGC"); }
    void RemoveUnlockEventsOfType(int nKind) override
    {
        Note("Profile::RemoveUnlockEvents " + std::to_string(nKind));
    }
    void ClearPendingRequests() override { Note("Profile::ClearPendingRequests"); }
    void RecalculateProgress(int) override { Note("Profile::RecalculateProgress"); }
    // The same record is returned on each call, so what is written through the pointer can be read
    // from m_Record afterwards; it stays valid as long as this object.
    CUserLevelPerformance* GetCurrentLevelRecord() override { return &m_Record; }
    // Both pointers may be null. The flags follow from the preset count: with m_nStars at 2,
    // *pStar2 becomes 1, *pStar3 becomes 0 and 2 is returned.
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
    // Takes out the first notice that matches in all three numbers and answers 1, or 0 when none
    // matches. A notice queued twice can therefore be taken twice.
    int TakeUnlockEvent(int nKind, int nTheme, int nStage) override
    {
        for (auto it = m_Unlocks.begin(); it != m_Unlocks.end(); ++it)
        {
            if (*it == std::make_tuple(nKind, nTheme, nStage))
            {
                // Erasing invalidates the loop's iterator, so the method has to return here rather
                // than go on searching.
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
    // Clip downloads: every request is noted; the test says when one has finished and what came.
    int RequestClipDownload(std::uint64_t qwHandle) override
    {
        m_ClipRequests.push_back(qwHandle);
        return 1;
    }
    int GetDownloadedClipState() const override { return m_bClipFinished; }
    // Null until the test sets m_bClipFinished, then a pointer to the clip held here. This object
    // keeps ownership, so the caller must not delete it.
    CMemoryStream* GetDownloadedClip() override { return m_bClipFinished ? &m_DownloadedClip : nullptr; }
    // Only counts the release; the clip and its finished flag stay, so a later GetDownloadedClip()
    // still returns it.
    void ReleaseDownloadedClip() override { ++m_nClipReleases; }

    struct TOwnEntry
    {
        int nBoardIndex;
        std::uint32_t dwRank;
        std::uint32_t dwScore;
        std::uint32_t dwLevelCRC;
        std::uint64_t qwClip;
    };

    CUserLevelPerformance m_Record;
    int m_nStars = 1;
    std::vector<std::string> m_Calls;
    std::vector<int> m_Achievements;
    int m_nMilestoneChecks = 0;
    std::deque<std::tuple<int, int, int>> m_Unlocks;
    std::vector<TOwnEntry> m_OwnEntries;
    std::vector<std::uint64_t> m_ClipRequests;
    int m_bClipFinished = 0;
    int m_nClipReleases = 0;
    CMemoryStream m_DownloadedClip;

private:
    void Note(const std::string& call)
    {
        if (m_pLog)
            m_pLog->Note(call);
    }
    CCallLog* m_pLog;
};

// Installs the sound and the online services for the lifetime of the object.
class CScopedAppServices
{
public:
    // The fakes are members and so are complete before this body hands their addresses to the
    // global setters. Both share one log.
    explicit CScopedAppServices(CCallLog* pLog = nullptr) : audio(pLog), users(pLog)
    {
        m_pPreviousAudio = SetGameAudio(&audio);
        m_pPreviousUsers = SetUserManager(&users);
    }
    // Restores before the members are destroyed, so the globals are not left pointing at dead
    // fakes. Nested scopes must end in reverse order, or an outdated pointer is put back.
    ~CScopedAppServices()
    {
        SetGameAudio(m_pPreviousAudio);
        SetUserManager(m_pPreviousUsers);
    }
    CScopedAppServices(const CScopedAppServices&) = delete;
    CScopedAppServices& operator=(const CScopedAppServices&) = delete;

    CRecordingGameAudio audio;
    CRecordingUserManager users;

private:
    IGameAudio* m_pPreviousAudio = nullptr;
    IUserManager* m_pPreviousUsers = nullptr;
};
