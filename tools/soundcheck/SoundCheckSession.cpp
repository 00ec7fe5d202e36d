/*
 * Brings up the game's sound system and bank outside the game and drives them in steps of 1/60 s.
 * The constructor chooses the output, clock and engine policy before the system is initialized,
 * then installs the services and itself as game link. Step moves the time first and updates the
 * system and the manipulator after it. The destructor takes the global settings back before the
 * objects behind them disappear.
 */
#include "tools/soundcheck/SoundCheckSession.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "platform/xaudio2/XAudio2Output.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace soundcheck
{

namespace
{

constexpr float kStepSeconds = 1.0f / 60.0f;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The output's time when it does not play in real time: moved by the session, one step at a time.
class CSteppedClock final : public XAudio2Clock
{
public:
    std::int64_t NowNanoseconds() override { return m_now.load(); }
    void Advance(double seconds) { m_now += static_cast<std::int64_t>(seconds * 1e9); }

private:
    // Atomic, so the time can be read on one thread while another advances it.
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

} // namespace

CSoundCheckSession::CSoundCheckSession(const std::string& output) : m_bRealTime(output == "sdl")
{
    SetBaseFolder("");
    XAudio2SetOutputOverride(output);
    if (!m_bRealTime)
    {
        m_pClock = std::make_unique<CSteppedClock>();
        XAudio2SetClockForTests(m_pClock.get());
    }
    CSoundSystem::SetEnginePolicy(m_bRealTime ? kAudPolicyThreads : kAudPolicyCallerPumped);
    m_pSystem = std::make_unique<CSoundSystem>();
    m_pSystem->Initialize();
    m_pBank = std::make_unique<CSoundBank>();
    SetSoundServices(m_pSystem.get(), m_pBank.get());
    // Kept so that the destructor can put the earlier link back.
    m_pPreviousLink = SetSoundGameLink(this);
    m_fStartSeconds = SteadySeconds();
}

CSoundCheckSession::~CSoundCheckSession()
{
    // The voices are stopped while system and bank still exist; the bank is emptied before the
    // engine closes, and the global pointers are cleared before both objects are freed.
    GetSoundManipulator()->StopAll();
    m_pSystem->Shutdown();
    m_pBank->UnloadAll();
    m_pSystem->CloseAudioEngine();
    SetSoundServices(nullptr, nullptr);
    SetSoundGameLink(m_pPreviousLink);
    m_pBank.reset();
    m_pSystem.reset();
    CloseGamePackages();
    // The members are destroyed after this body, so the clock is unregistered while it is still
    // alive.
    XAudio2SetClockForTests(nullptr);
    XAudio2SetOutputOverride("");
}

bool CSoundCheckSession::OpenContent()
{
    // A missing package is fine, since loose files may do; one that is present but does not open
    // is an error.
    if (FileExists("Data.pak") && !OpenGameDataPackage("Data.pak"))
        return false;
    return FileExists("Data/Sounds/") || FileExists("Data/Music/");
}

void CSoundCheckSession::Step()
{
    m_fTime += kStepSeconds;
    if (m_bRealTime)
    {
        // Due times count from the session's start, not from the last step, so delays do not add
        // up: step 60 is due after 1 s, and a late step does not sleep.
        const double due = m_fStartSeconds + static_cast<double>(m_fTime);
        const double wait = due - SteadySeconds();
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    else
    {
        // The cast holds because the constructor creates this clock type whenever the output is
        // not real time.
        static_cast<CSteppedClock*>(m_pClock.get())->Advance(kStepSeconds);
    }
    CSoundManipulator& manipulator = *GetSoundManipulator();
    manipulator.SetWindowActive(1);
    m_pSystem->Update();
    manipulator.Update();
}

} // namespace soundcheck
