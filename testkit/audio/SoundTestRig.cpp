/*
 * Builds and tears down a sound system driven by a manual clock: Mix() moves the clock by one
 * buffer's time and then updates the system, while Step() updates system and manipulator with the
 * clock standing still. The manipulator and the registered services are global, so the rig resets
 * the manipulator on entry and exit and unregisters its services at the end.
 */
#include "testkit/audio/SoundTestRig.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSystem.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "tools/audiofiles/OggFileWriter.h"

namespace testkit
{

namespace
{
// The division truncates to 11609977 ns, and the extra 1000 ns keeps each advance longer than one
// buffer at 44100 Hz, so rounding cannot leave a buffer just short.
constexpr std::int64_t kNanosecondsPerBuffer = 512ll * 1'000'000'000ll / 44100 + 1000;
} // namespace

CFakeSoundGameLink::CFakeSoundGameLink() : m_pPrevious(SetSoundGameLink(this)) {}

CFakeSoundGameLink::~CFakeSoundGameLink()
{
    SetSoundGameLink(m_pPrevious);
}

void ResetSoundManipulator()
{
    CSoundManipulator& m = *GetSoundManipulator();
    m.StopAll();
    m.m_aPendingLoads.Resize(0);
    m.m_bContinuousMusic = 0;
    m.m_bRestartMusic = 0;
    m.m_fMusicPitchMultiplier = 1.0f;
    m.m_fWindowActiveFactor = 1.0f;
    m.m_nPendingLevelLoop = m.m_nCurrentLevelLoop = kNoMusicLoop;
    m.m_nPendingMenuLoop = m.m_nCurrentMenuLoop = kNoMusicLoop;
    m.m_nLevelPassCount = m.m_nMenuPassCount = 0;
    m.m_bLevelPassFlag = m.m_bMenuPassFlag = 0;
    m.m_nLastLevelKind = 1;
    for (CMusicLayer* layer : {&m.m_MenuLayer, &m.m_LevelLayer})
    {
        layer->m_fTargetVolume = 1.0f;
        layer->m_fTargetPitch = 1.0f;
        layer->m_fVolumeRate = 1.0f;
        layer->m_fPitchRate = 1.0f;
        layer->m_bHold = 1;
        layer->m_fLevel = 1.0f;
    }
    m.m_Rotation.Reset();
}

CSoundTestRig::CSoundTestRig(const std::string& output)
{
    // The temporary folder and the working folder member are built before this body, so the log
    // restarts with them in place.
    RestartDebugLogFile();
    SetBaseFolder("");
    // Clock, output and policy are set before the system exists, so that Initialize() already runs
    // with them.
    XAudio2SetClockForTests(&clock);
    XAudio2SetOutputOverride(output);
    CSoundSystem::SetEnginePolicy(kAudPolicyCallerPumped);
    m_pSystem = std::make_unique<CSoundSystem>();
    m_pSystem->Initialize();
    m_pBank = std::make_unique<CSoundBank>();
    SetSoundServices(m_pSystem.get(), m_pBank.get());
    ResetSoundManipulator();
    // The output's buffers start full of silence, so from here each buffer's time frees one buffer.
    m_pSystem->Update();
}

CSoundTestRig::~CSoundTestRig()
{
    // The manipulator drops its sounds and pending loads while the system and bank still exist.
    ResetSoundManipulator();
    m_pSystem->Shutdown();
    m_pBank->UnloadAll();
    m_pSystem->CloseAudioEngine();
    SetSoundServices(nullptr, nullptr);
    m_pBank.reset();
    m_pSystem.reset();
    CSoundSystem::SetEnginePolicy(kAudPolicyThreads);
    XAudio2SetOutputOverride("");
    // Detached only after the system is gone; the clock is a member of this rig and dies with it.
    XAudio2SetClockForTests(nullptr);
    RestartDebugLogFile();
}

std::string CSoundTestRig::LogText() const
{
    return ReadWholeFile(m_Folder.Path() / "debug.txt");
}

int CSoundTestRig::LogCount(const std::string& text) const
{
    const std::string log = LogText();
    int count = 0;
    // The search resumes behind the whole match, so matches do not overlap: "aa" counts 2 in
    // "aaaa". The text must not be empty, since its length is the stride.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

void CSoundTestRig::Mix(int nBuffers)
{
    for (int i = 0; i < nBuffers; ++i)
    {
        clock.Advance(kNanosecondsPerBuffer);
        m_pSystem->Update();
    }
}

void CSoundTestRig::Step()
{
    CSoundManipulator& manipulator = *GetSoundManipulator();
    manipulator.SetWindowActive(link.bWindowActive);
    m_pSystem->Update();
    manipulator.Update();
}

std::filesystem::path CSoundTestRig::Write(const std::string& relative, const std::string& bytes) const
{
    return m_Folder.WriteFile(relative, bytes);
}

std::string ToneOgg(float seconds, float frequency, int rate, int channels)
{
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    return audiofiles::OggVorbisBytes(audiofiles::SineClip(rate, channels, frames, frequency, 0.5f));
}

} // namespace testkit
