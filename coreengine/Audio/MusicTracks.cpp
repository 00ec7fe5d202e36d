/*
 * Turns music requests into layer targets and pending loop numbers. The Select methods settle
 * which loop is meant; the Change methods queue its load if the bank lacks it and store it as
 * pending, for HandleDynamicallyLoadedMusic to start later. A change requested while a load is
 * outstanding is dropped.
 */
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Diagnostics/DebugLog.h"

#include <algorithm>

namespace
{

constexpr char kSource[] = "Audio\\SoundBank";
// The music's own share of the mix.
constexpr float kMusicMasterLevel = 0.42f;
constexpr int kMenuKind = 0;

float MusicVolume(float fVolume)
{
    // Full volume 1.0 becomes 0.42, while 3.0 would give 1.26 and is cut to 1.0.
    return std::clamp(kMusicMasterLevel * fVolume, 0.0f, 1.0f);
}

bool IsLoopLoaded(int nLoop)
{
    CSoundBank* bank = GetSoundBank();
    return bank && bank->GetSource(nLoop);
}

} // namespace

void CSoundManipulator::SetMenuMusicTarget(float fVolume, float fVolumeRate, float fTargetPitch,
                                           float fPitchRate)
{
    m_MenuLayer.SetTarget(MusicVolume(fVolume), fVolumeRate, fTargetPitch, fPitchRate);
}

void CSoundManipulator::SetLevelMusicTarget(float fVolume, float fVolumeRate, float fTargetPitch,
                                            float fPitchRate)
{
    m_LevelLayer.SetTarget(MusicVolume(fVolume), fVolumeRate, fTargetPitch, fPitchRate);
}

void CSoundManipulator::StartLevelMusic()
{
    if (!m_LevelLayer.m_bHold)
        return;
    // The hold goes first, because SetTarget starts a stopped voice only in a layer that is not
    // held.
    m_LevelLayer.m_bHold = 0;
    SetLevelMusicTarget(1.0f, 8.0f, 1.0f, 2.5f);
}

int CSoundManipulator::ChooseNextTrack(int nKind)
{
    // Menu loops alternate: 0 is followed by 1, and 1 by 0.
    if (nKind == kMenuKind)
        return m_nCurrentMenuLoop == kNoMusicLoop ? 0 : (m_nCurrentMenuLoop + 1) % 2;
    // Remembered so that FollowLevelLoop can continue with the same kind.
    m_nLastLevelKind = nKind;
    return m_Rotation.Next(nKind);
}

void CSoundManipulator::ChangeLevelTrack(int nLoop)
{
    DebugLogAt("CSoundManipulator::ChangeLevelTrack", kSource, __LINE__, "Set level music to %d", nLoop);
    if (m_aPendingLoads.GetSize() > 0)
        return;
    if (!IsLoopLoaded(nLoop))
        QueueMusicLoad(nLoop);
    // A requested track waits for StartLevelMusic; FollowLevelLoop sets the flag again after its
    // own change.
    m_bRestartMusic = 0;
    m_nPendingLevelLoop = nLoop;
}

void CSoundManipulator::ChangeMenuTrack(int nLoop)
{
    if (m_aPendingLoads.GetSize() > 0)
        return;
    if (!IsLoopLoaded(nLoop))
    {
        QueueMusicLoad(nLoop);
        if (m_MenuLayer.m_pVoice)
            m_MenuLayer.m_pVoice->Stop();
    }
    m_nPendingMenuLoop = nLoop;
}

void CSoundManipulator::SelectMenuTrack(int nLoop)
{
    ChangeMenuTrack(nLoop == -1 ? ChooseNextTrack(kMenuKind) : nLoop);
}

void CSoundManipulator::SelectLevelTrack(int nKind, int nLoop)
{
    if (nLoop == -1)
        ChangeLevelTrack(ChooseNextTrack(nKind));
    else if (nLoop < kNoMusicLoop)
        ChangeLevelTrack(nLoop);
}
