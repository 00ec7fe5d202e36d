#pragma once

// The level world's way to play an effect sound: a sound slot once, at the effects volume times a
// factor, with a pitch factor and pan 0. The game's sound manager installs the player when its sound
// system starts; while none is installed (tests, tools, a game without audio) nothing plays.
using TSceneSoundPlayer = void (*)(int nSoundId, float fVolumeFactor, float fPitch);

// Installs the player (null removes it); returns the previous one.
TSceneSoundPlayer SetSceneSoundPlayer(TSceneSoundPlayer pfnPlayer);
void PlaySceneSound(int nSoundId, float fVolumeFactor, float fPitch);
