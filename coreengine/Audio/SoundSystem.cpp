/*
 * Starts, pumps and closes the audio engine's manager, whose pointer also tells whether the engine
 * is running. Closing needs an order: Shutdown lets go of the listed voices while the manager
 * still exists, and CloseAudioEngine then destroys it.
 */
#include "coreengine/Audio/SoundSystem.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/MySound.h"

#include <atomic>

namespace
{

constexpr int kDeviceXAudio2 = kAudDeviceXAudio2;
constexpr std::int32_t kDeviceBuffers = 4;
constexpr std::int32_t kFramesPerBuffer = 512;

std::atomic<int> gEnginePolicy{kAudPolicyThreads};
std::atomic<std::uint32_t> gEngineRuns{0};

} // namespace

void CSoundSystem::SetEnginePolicy(int nPolicy)
{
    // Any value other than the caller-pumped one means threads. Initialize reads the policy, so a
    // change does not affect an engine that already runs.
    gEnginePolicy.store(nPolicy == kAudPolicyCallerPumped ? kAudPolicyCallerPumped : kAudPolicyThreads);
}

CSoundSystem::~CSoundSystem()
{
    // CloseAudioEngine sets the manager to null, so a system that was closed by hand is not closed
    // a second time.
    if (m_pManager)
    {
        Shutdown();
        CloseAudioEngine();
    }
}

int CSoundSystem::Initialize()
{
    AudInitialize(nullptr);
    m_bShutDown = 0;
    m_pManager = AudManagerCreate(kDeviceXAudio2, gEnginePolicy.load(), kDeviceBuffers, kFramesPerBuffer);
    m_pMixer = m_pManager ? AudManagerGetMixer(m_pManager) : nullptr;
    // The counter is shared by all sound systems and the added 1 makes the first run number 1,
    // which keeps 0 free to mean that no engine runs. A restart gets a new number, so a voice from
    // an earlier run can be told apart.
    m_nEngineRun = m_pManager ? gEngineRuns.fetch_add(1) + 1 : 0;
    return 1;
}

void CSoundSystem::Update()
{
    if (m_pManager)
        AudManagerUpdate(m_pManager);
}

void CSoundSystem::Shutdown()
{
    Update();
    for (CMySound* voice : m_aVoices)
    {
        voice->Stop();
        // Repeats until Release returns nonzero, so references held elsewhere are dropped too;
        // nobody may use these voices afterwards.
        while (!voice->Release())
        {
        }
    }
    m_aVoices.RemoveAll();
    // A second pass, because the voices were let go only after the first one and the manager frees
    // them in its update.
    Update();
}

void CSoundSystem::CloseAudioEngine()
{
    m_bShutDown = 1;
    m_nEngineRun = 0;
    AudManagerDestroy(m_pManager);
    m_pManager = nullptr;
    m_pMixer = nullptr;
    if (m_pDevice)
        AudDeviceClose(m_pDevice);
    m_pDevice = nullptr;
    AudShutdown();
}

// Initialize returns 1 even when no manager could be made, so its result is not checked; a null
// GetMixer is the sign of failure.
CSoundSystem* CreateSoundSystem()
{
    auto* system = new CSoundSystem();
    system->Initialize();
    return system;
}
