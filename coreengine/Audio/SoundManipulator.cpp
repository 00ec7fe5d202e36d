/*
 * Runs the per-step work on effect voices and music layers. Two parallel arrays hold the tracked
 * voices and their starting pitches; each step drops the voices that are done and sets the others'
 * pitch from the music's. After that the layers get their volume level and move, and the music
 * loading logic runs last.
 */
#include "coreengine/Audio/SoundManipulator.h"

#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kReservedVoices = 2048;
constexpr int kReservedLoads = 64;
// Pitches this close to 1 play at exactly 1, so effects are not detuned by a hair.
constexpr float kPitchSnap = 0.01f;

CSoundManipulator gSoundManipulator;

template <typename T> void Reserve(DynArray<T>& array, int count)
{
    array.Resize(count);
    array.Resize(0);
}

// The bound is strict and works both ways: 0.995 and 1.005 become 1, while 1.02 stays as it is.
float SnapToOne(float fPitch)
{
    return std::fabs(fPitch - 1.0f) < kPitchSnap ? 1.0f : fPitch;
}

} // namespace

CSoundManipulator* GetSoundManipulator()
{
    return &gSoundManipulator;
}

CSoundManipulator::CSoundManipulator()
{
    Reserve(m_aVoices, kReservedVoices);
    Reserve(m_aPitchFactors, kReservedVoices);
    Reserve(m_aPendingLoads, kReservedLoads);
}

CSoundManipulator::~CSoundManipulator()
{
    for (CMySound* voice : m_aVoices)
        voice->Release();
    m_aVoices.RemoveAll();
    m_aPitchFactors.RemoveAll();
}

void CSoundManipulator::SetWindowActive(int bActive)
{
    m_fWindowActiveFactor = bActive ? 1.0f : 0.0f;
}

// Both arrays grow together, because index i must mean the same voice in each. The reference taken
// here is given back by UpdateTrackedVoices, StopAll or the destructor.
void CSoundManipulator::Track(CMySound* pVoice, float fPitch)
{
    pVoice->AddRef();
    m_aVoices.Add(pVoice);
    m_aPitchFactors.Add(fPitch);
}

// The higher of the two layers' pitches counts, and a missing or stopped menu voice counts as 1.
// So with no menu music a level pitch of 1.25 gives 1.25, but 0.8 gives 1.
float CSoundManipulator::MusicPitch() const
{
    const CMySound* menu = m_MenuLayer.m_pVoice;
    const float menuPitch = menu && !menu->IsStopped() ? menu->GetPitch() : 1.0f;
    return SnapToOne(std::max(menuPitch, m_LevelLayer.GetPitch()));
}

void CSoundManipulator::UpdateTrackedVoices(float fMusicPitch)
{
    int i = 0;
    while (i < m_aVoices.GetSize())
    {
        CMySound* voice = m_aVoices[i];
        // A reference count of 1 means that only this list still holds the voice. A stopped voice
        // with another holder stays tracked, since that holder can still use it.
        if (voice->IsFinished() || (voice->IsStopped() && voice->GetRefCount() == 1))
        {
            voice->Release();
            // The last entry moves into place i, so the index must not advance, and both arrays
            // need the same swap to stay matched.
            m_aVoices.RemoveAtSwap(i);
            m_aPitchFactors.RemoveAtSwap(i);
            continue;
        }
        // Worked out anew from the starting pitch on each step, so changes do not pile up: a voice
        // started at 1.2 under music at 1.25 plays at 1.5, and returns to 1.2 when the music is
        // back at 1.
        voice->SetPitch(SnapToOne(m_aPitchFactors[i] * fMusicPitch));
        ++i;
    }
}

void CSoundManipulator::Update()
{
    // Runs before the layers move, so the effects follow the pitch the music had at the end of the
    // previous step.
    UpdateTrackedVoices(MusicPitch());
    // The factor is 0 while the window is inactive, which brings the level of both layers to 0
    // whatever the music setting is.
    const float level = GetEngineMusicVolume() * m_fWindowActiveFactor;
    m_MenuLayer.m_fLevel = level;
    m_LevelLayer.m_fLevel = level;
    m_LevelLayer.Update(m_fMusicPitchMultiplier);
    m_MenuLayer.Update(m_fMusicPitchMultiplier);
    HandleDynamicallyLoadedMusic();
}

void CSoundManipulator::StopAll()
{
    m_MenuLayer.ReleaseVoice();
    m_LevelLayer.ReleaseVoice();
    for (CMySound* voice : m_aVoices)
    {
        voice->Stop();
        voice->Release();
    }
    m_aVoices.Resize(0);
    m_aPitchFactors.Resize(0);
}

// Both loop numbers are tested because a chosen loop may still be waiting to start while none is
// current.
int CSoundManipulator::IsMenuMusicOn() const
{
    return m_nPendingMenuLoop != kNoMusicLoop || m_nCurrentMenuLoop != kNoMusicLoop;
}
