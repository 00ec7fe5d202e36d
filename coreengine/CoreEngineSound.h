#pragma once

// Stand-ins for the sound system and the sound bank until the audio engine exists: the engine's start
// and stop call them in their places, and each records what it was asked (with whether the graphics
// device was still up), so the order of the stop can be checked.

#include <string>
#include <vector>

class CSoundSystem
{
public:
    int Initialize();
    // Stops every playing sound; with `release` set the sounds are released too.
    void StopAllSounds(bool release);
    void BeginShutdown();
    void CloseAudioEngine();

    bool IsShuttingDown() const { return m_bShuttingDown; }
    // What was asked so far, each step with the state of the graphics device at the time.
    const std::vector<std::string>& GetSteps() const { return m_Steps; }
    void Record(const char* step);

private:
    bool m_bShuttingDown = false;
    std::vector<std::string> m_Steps;
};

class CSoundBank
{
public:
    explicit CSoundBank(CSoundSystem* pSystem) : m_pSystem(pSystem) {}
    // Gives back every loaded sound (recorded in the sound system's steps).
    void Unload();

private:
    CSoundSystem* m_pSystem;
};
