#pragma once

// The engine's front to the audio engine: starts it (XAudio2 output, its own mix and stream threads, 4
// buffers of 512 frames), pumps it every update step, and shuts it down. Owned by the engine.

#include "coreengine/Templates/DynArray.h"

#include <cstdint>

struct AudDevice;
struct AudManager;
struct AudMixer;
class CMySound;

class CSoundSystem
{
public:
    CSoundSystem() = default;
    // Closes the audio engine when that has not happened yet.
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // Starts the audio engine; 1 (a missing output leaves a running engine that plays into nothing, and
    // an engine that cannot start at all leaves the system without a mixer: nothing plays then).
    int Initialize();
    // Runs the finished voices' callbacks and frees destroyed voices (and, when the caller pumps the
    // engine, mixes into the output).
    void Update();
    // Update, then stops and releases every voice of its own list, then Update again.
    void Shutdown();
    // Sets the shut-down flag, destroys the audio engine's manager, closes the device when one is set
    // and clears the engine's allocator table. Voices still held then stay harmless: they lose their
    // handles.
    void CloseAudioEngine();

    AudManager* GetManager() const { return m_pManager; }
    AudMixer* GetMixer() const { return m_pMixer; }
    int IsShutDown() const { return m_bShutDown; }
    // Which start of the audio engine runs now (0 while none runs); voices keep the one they were made on.
    std::uint32_t GetEngineRun() const { return m_nEngineRun; }

    // How the audio engine started from now on does its periodic work: kAudPolicyThreads (the game's
    // own mix and stream threads) by default, or kAudPolicyCallerPumped, where each Update mixes what
    // the output has room for (tests and tools that render in exact steps).
    static void SetEnginePolicy(int nPolicy);

private:
    AudDevice* m_pDevice = nullptr;
    AudManager* m_pManager = nullptr;
    AudMixer* m_pMixer = nullptr;
    int m_bShutDown = 0;
    DynArray<CMySound*> m_aVoices;
    std::uint32_t m_nEngineRun = 0;
};

// A new sound system, initialised.
CSoundSystem* CreateSoundSystem();
