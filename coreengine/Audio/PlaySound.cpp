/*
 * Creates voices, for effects from a variant the bank picks and otherwise from a source the caller
 * names. The creator's reference goes to the caller or, for an effect nobody asked to receive, is
 * released once the manipulator tracks the voice.
 */
#include "coreengine/Audio/PlaySound.h"

#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"

#include <cmath>

namespace
{
// Pitches this close to 1 leave the voice at its own default.
constexpr float kPitchUnchanged = 1e-6f;
} // namespace

void PlaySound(int nId, float fVolume, float fPitch, float fPan, CMySound** pOut, int nExtra, int nVariant)
{
    // Cleared first, so each early return leaves the caller with null.
    if (pOut)
        *pOut = nullptr;
    CSoundBank* bank = GetSoundBank();
    if (!bank || nId < 0 || nId >= kEffectSlotCount)
        return;
    // Passed by address so that the pick can be written back; the voice records it below.
    CMySoundSource* source = bank->PickVariant(nId, &nVariant);
    if (!source || !source->HasSound())
        return;
    auto* voice = new CMySound();
    voice->Create(source, false, nExtra);
    voice->SetPan(fPan);
    voice->m_nVariant = nVariant;
    voice->SetVolume(fVolume);
    if (std::fabs(fPitch - 1.0f) > kPitchUnchanged)
        voice->SetPitch(fPitch);
    // Starts only after pan, volume and pitch are set, so the defaults are not heard.
    voice->SetStopped(0);
    GetSoundManipulator()->Track(voice, fPitch);
    if (pOut)
        *pOut = voice;
    else
        voice->Release();
}

CMySound* CreateSoundForSource(CMySoundSource* pSource, int bLoop, int bStartStopped, int, int nExtra2)
{
    auto* voice = new CMySound();
    voice->Create(pSource, bLoop != 0, nExtra2);
    if (!bStartStopped)
        voice->SetStopped(0);
    return voice;
}
