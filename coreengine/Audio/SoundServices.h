#pragma once

// The sound system and the sound bank the sound code plays from: the engine registers its own while it
// runs; tests and tools register theirs. Both are null while none is registered, and then nothing
// loads and nothing plays. Registered before other threads use the sound, cleared after they stop.

class CSoundBank;
class CSoundSystem;

void SetSoundServices(CSoundSystem* pSystem, CSoundBank* pBank);
CSoundSystem* GetSoundSystem();
CSoundBank* GetSoundBank();

// The engine's volume factors from the settings: music (the music setting / 10, which the music layers
// follow) and effects (the effects setting / 10); 1.0 until the settings are applied. Main thread.
void SetEngineVolumes(float fMusic, float fEffects);
float GetEngineMusicVolume();
float GetEngineEffectVolume();
