#pragma once

// The game's sound for tests and tools, without a speaker: the audio engine pumped by the caller on the
// null output with a clock that moves only when told (or into a WAV file), a sound system and a sound
// bank registered as the ones the game plays from, in a fresh working folder where sound files are
// written. Each Mix() is one buffer of 512 frames; each Step() one game update step.

#include "coreengine/Audio/SoundGameLink.h"
#include "platform/xaudio2/XAudio2Output.h"
#include "testkit/TempDir.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class CSoundBank;
class CSoundSystem;
class CSoundManipulator;

namespace testkit
{

class CManualAudioClock final : public XAudio2Clock
{
public:
    std::int64_t NowNanoseconds() override { return m_now.load(); }
    void Advance(std::int64_t ns) { m_now += ns; }

private:
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

// The game's side of the sound, set by hand; installed while it lives.
class CFakeSoundGameLink final : public ISoundGameLink
{
public:
    CFakeSoundGameLink();
    ~CFakeSoundGameLink() override;
    CFakeSoundGameLink(const CFakeSoundGameLink&) = delete;
    CFakeSoundGameLink& operator=(const CFakeSoundGameLink&) = delete;

    float GetRunningTime() const override { return fTime; }
    int IsWindowActive() const override { return bWindowActive; }
    float GetMusicTempo() const override { return fTempo; }
    float GetMusicBeatsPerSecond() const override { return fTempo * kBeatsPerSecondPerTempo; }
    float GetMusicBeatOffset() const override { return fBeatOffset; }

    float fTime = 0.0f;
    int bWindowActive = 1;
    float fTempo = kDefaultMusicTempo;
    float fBeatOffset = 0.0f;

private:
    ISoundGameLink* m_pPrevious = nullptr;
};

// The global manipulator back to its state at program start (voices released, music forgotten).
void ResetSoundManipulator();

class CSoundTestRig
{
public:
    // output: "null" or "wav:<file>".
    explicit CSoundTestRig(const std::string& output = "null");
    ~CSoundTestRig();
    CSoundTestRig(const CSoundTestRig&) = delete;
    CSoundTestRig& operator=(const CSoundTestRig&) = delete;

    // One buffer of 512 frames mixed into the output (the clock moves by one buffer's time first).
    void Mix(int nBuffers = 1);
    // One game update step as the game manager makes it: the window flag, the sound system's update,
    // then the manipulator's (no mixing: the clock stands still).
    void Step();

    CSoundSystem& System() { return *m_pSystem; }
    CSoundBank& Bank() { return *m_pBank; }
    const std::filesystem::path& Folder() const { return m_Folder.Path(); }
    // Writes a file under the working folder (creating folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
    // What the engine logged since the rig was made ("debug.txt" of the working folder).
    std::string LogText() const;
    int LogCount(const std::string& text) const;

    CManualAudioClock clock;
    CFakeSoundGameLink link;

private:
    TempDir m_Folder;
    ScopedWorkingDir m_WorkingDir{m_Folder.Path()};
    std::unique_ptr<CSoundSystem> m_pSystem;
    std::unique_ptr<CSoundBank> m_pBank;
};

// Ogg Vorbis bytes of a tone: `seconds` long at `frequency` Hz, 44100 Hz mono unless told.
std::string ToneOgg(float seconds, float frequency, int rate = 44100, int channels = 1);

} // namespace testkit
