/*
 * Holds the registered sound system and bank as two atomic pointers, and the two volume factors as
 * plain floats that belong to the main thread.
 */
#include "coreengine/Audio/SoundServices.h"

#include <atomic>

namespace
{
std::atomic<CSoundSystem*> gSoundSystem{nullptr};
std::atomic<CSoundBank*> gSoundBank{nullptr};
float gEngineMusicVolume = 1.0f;
float gEngineEffectVolume = 1.0f;
} // namespace

void SetSoundServices(CSoundSystem* pSystem, CSoundBank* pBank)
{
    // The two stores are separate steps, so a thread reading between them could pair the new
    // system with the old bank; this is why registration has to come before other threads use the
    // sound.
    gSoundSystem.store(pSystem, std::memory_order_release);
    gSoundBank.store(pBank, std::memory_order_release);
}

CSoundSystem* GetSoundSystem()
{
    return gSoundSystem.load(std::memory_order_acquire);
}

CSoundBank* GetSoundBank()
{
    return gSoundBank.load(std::memory_order_acquire);
}

void SetEngineVolumes(float fMusic, float fEffects)
{
    gEngineMusicVolume = fMusic;
    gEngineEffectVolume = fEffects;
}

float GetEngineMusicVolume()
{
    return gEngineMusicVolume;
}

float GetEngineEffectVolume()
{
    return gEngineEffectVolume;
}
