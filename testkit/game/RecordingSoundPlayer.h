#pragma once

#include "powder/Scene/SceneSounds.h"

#include <deque>
#include <vector>

// A sound player for tests: notes every sound started and hands out voices whose volume, pan,
// finished, stopped and released states the test reads and sets. Installs itself while it lives.
class CRecordingSoundPlayer final : public ISceneSoundPlayer
{
public:
    struct TVoice
    {
        int nSoundId = 0;
        float fVolume = 0.0f;
        float fPitch = 1.0f;
        float fPan = 0.0f;
        bool bHeld = false;
        bool bFinished = false;
        bool bStopped = false;
        bool bReleased = false;
    };

    CRecordingSoundPlayer();
    ~CRecordingSoundPlayer() override;
    CRecordingSoundPlayer(const CRecordingSoundPlayer&) = delete;
    CRecordingSoundPlayer& operator=(const CRecordingSoundPlayer&) = delete;

    CMySound* Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold) override;
    void SetVolume(CMySound* pVoice, float fVolumeFactor) override;
    float GetVolume(CMySound* pVoice) override;
    void SetPan(CMySound* pVoice, float fPan) override;
    bool IsFinished(CMySound* pVoice) override;
    void Stop(CMySound* pVoice) override;
    void Release(CMySound* pVoice) override;

    // Every sound started, in order (held or not).
    const std::deque<TVoice>& Played() const { return m_Voices; }
    std::vector<int> PlayedIds() const;
    int CountOf(int nSoundId) const;
    // The last voice started with this id; null when none.
    TVoice* Last(int nSoundId);
    static TVoice& Of(CMySound* pVoice) { return *reinterpret_cast<TVoice*>(pVoice); }
    // Held voices not yet released.
    int HeldVoices() const;
    void Clear() { m_Voices.clear(); }

private:
    // A deque keeps the records where they are while more are added.
    std::deque<TVoice> m_Voices;
    ISceneSoundPlayer* m_pPrevious = nullptr;
};
