#pragma once

#include "powder/Overlays/BillboardManager.h"
#include "powder/Round/RoundServices.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

// The round's services for tests, installed while the object lives: notes every call as text
// ("clip <clip> <digit> <x> <y> <size>", "music 1 5 1 1", "hint flag 0", "switch 0", "progress 1",
// "tutorial hint 3", "save round"); keys are held as the test sets them, and offers seen as listed.
class CRecordingRoundServices final : public IRoundServices
{
public:
    CRecordingRoundServices() { m_pPrevious = SetRoundServices(this); }
    ~CRecordingRoundServices() override { SetRoundServices(m_pPrevious); }
    CRecordingRoundServices(const CRecordingRoundServices&) = delete;
    CRecordingRoundServices& operator=(const CRecordingRoundServices&) = delete;

    void ShowRoundClip(const TRoundClipSprite& sprite) override
    {
        std::ostringstream text;
        text << "clip " << sprite.eClip << ' ' << sprite.nDigit << ' ' << sprite.vPos.x << ' '
             << sprite.vPos.y << ' ' << sprite.fSize;
        m_Calls.push_back(text.str());
        m_Clips.push_back(sprite);
    }
    bool HasAnnouncer() override { return m_bAnnouncer; }
    void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override
    {
        std::ostringstream text;
        text << "music " << fVolume << ' ' << fVolumeRate << ' ' << fPitch << ' ' << fPitchRate;
        m_Calls.push_back(text.str());
    }
    void SetHintFlag(int bOn) override { m_Calls.push_back("hint flag " + std::to_string(bOn)); }
    void SetSwitchTarget(int nTarget) override { m_Calls.push_back("switch " + std::to_string(nTarget)); }
    void RecalculateProgress(int nWhat) override { m_Calls.push_back("progress " + std::to_string(nWhat)); }
    void ShowTutorialHint(int nKind) override { m_Calls.push_back("tutorial hint " + std::to_string(nKind)); }
    bool HasSeenOffer(int nOffer) override { return m_SeenOffers.count(nOffer) != 0; }
    bool IsKeyDown(int nKey) override { return m_KeysDown.count(nKey) != 0; }
    bool WasKeyDown(int nKey) override { return m_KeysBefore.count(nKey) != 0; }
    void SaveCurrentRound() override { m_Calls.push_back("save round"); }

    int CountOf(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : m_Calls)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> m_Calls;
    std::vector<TRoundClipSprite> m_Clips;
    bool m_bAnnouncer = false;
    std::set<int> m_SeenOffers;
    std::set<int> m_KeysDown;
    std::set<int> m_KeysBefore;

private:
    IRoundServices* m_pPrevious = nullptr;
};

// A billboard manager for tests: notes the popups it is asked to show and counts the queue steps.
// Install it with InstallBillboardManager (the manager list owns it).
class CRecordingBillboardManager final : public CBillboardManager
{
public:
    int NextQueuedBillboard() override
    {
        ++m_nQueueSteps;
        return m_nQueueResult;
    }
    void ShowBillboard(int nKind, const char* pszText, const D3DXVECTOR2& vPos) override
    {
        std::ostringstream text;
        text << "billboard " << nKind << " '" << (pszText ? pszText : "") << "' " << vPos.x << ' ' << vPos.y;
        m_Calls.push_back(text.str());
    }

    int m_nQueueSteps = 0;
    int m_nQueueResult = 0;
    std::vector<std::string> m_Calls;
};
