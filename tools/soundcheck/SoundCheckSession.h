#pragma once

// The game's sound outside the game, for listening and checking: a sound system and a sound bank on the
// content of a folder (its "Data.pak" and "Data/"), stepped like the game steps it, in real time on a
// speaker or as fast as possible on the null or WAV output.

#include "coreengine/Audio/SoundGameLink.h"

#include <cstdio>
#include <memory>
#include <string>

class CSoundBank;
class CSoundSystem;
class XAudio2Clock;

namespace soundcheck
{

class CSoundCheckSession final : public ISoundGameLink
{
public:
    // output: "sdl", "null" or "wav:<file>". The working folder must hold the content.
    explicit CSoundCheckSession(const std::string& output);
    ~CSoundCheckSession() override;
    CSoundCheckSession(const CSoundCheckSession&) = delete;
    CSoundCheckSession& operator=(const CSoundCheckSession&) = delete;

    // Opens "Data.pak" when present; false when the folder holds no content at all.
    bool OpenContent();
    // One game update step (1/60 s): the window flag, the sound system's update, the manipulator's;
    // on a speaker the step waits for its time, elsewhere the output's clock moves by the step.
    void Step();
    float Now() const { return m_fTime; }
    CSoundBank& Bank() { return *m_pBank; }

    float GetRunningTime() const override { return m_fTime; }
    int IsWindowActive() const override { return 1; }
    float GetMusicTempo() const override { return m_fTempo; }
    float GetMusicBeatsPerSecond() const override { return m_fTempo * kBeatsPerSecondPerTempo; }
    float GetMusicBeatOffset() const override { return m_fBeatOffset; }

    float m_fTempo = kDefaultMusicTempo;
    float m_fBeatOffset = 0.0f;

private:
    bool m_bRealTime;
    float m_fTime = 0.0f;
    std::unique_ptr<XAudio2Clock> m_pClock;
    std::unique_ptr<CSoundSystem> m_pSystem;
    std::unique_ptr<CSoundBank> m_pBank;
    ISoundGameLink* m_pPreviousLink = nullptr;
    double m_fStartSeconds = 0.0;
};

// Each mode prints what it does to `out`; 0 on success, else a process exit code.
int PlaySlot(CSoundCheckSession& session, int slot, std::FILE* out);
int WalkAllSlots(CSoundCheckSession& session, bool listen, std::FILE* out);
int PlayLevelMusic(CSoundCheckSession& session, int loop, float seconds, std::FILE* out);
int CrossFadeMenuMusic(CSoundCheckSession& session, float seconds, std::FILE* out);
int RunCrowd(CSoundCheckSession& session, float seconds, std::FILE* out);

} // namespace soundcheck
