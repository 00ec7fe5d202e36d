#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/SoundServices.h"
#include "powder/App/GameSettings.h"

namespace
{
constexpr float kVolumeStep = 0.1f;
}

// The settings' tenths: music and effects for the engine, and the effects volume every game sound
// passes (0.42 at full volume).
void ApplySettingsVolumes()
{
    const float fMusic = static_cast<float>(gGameSettings.MusicVolume) * kVolumeStep;
    const float fEffects = static_cast<float>(gGameSettings.SFXVolume) * kVolumeStep;
    SetEngineVolumes(fMusic, fEffects);
    gEffectsVolume = fEffects * kDefaultEffectsVolume;
}
