/*
 * Connects three static objects to the game's sound hooks and disconnects them again, with a flag
 * that makes repeated calls of either function harmless.
 */
#include "powder/Audio/GameSound.h"

#include "coreengine/Audio/SoundGameLink.h"
#include "powder/App/GameAudio.h"
#include "powder/Audio/GameAudioAdapter.h"
#include "powder/Audio/GameSoundLink.h"
#include "powder/Audio/SceneSoundPlayer.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
CGameAudioAdapter gGameAudioAdapter;
CSceneSoundPlayer gSceneSoundPlayer;
CGameSoundLink gGameSoundLink;
bool gInstalled = false;
} // namespace

void InstallGameSound()
{
    if (gInstalled || GetGameAudio())
        return;
    SetGameAudio(&gGameAudioAdapter);
    SetSceneSoundPlayer(&gSceneSoundPlayer);
    SetSoundGameLink(&gGameSoundLink);
    gInstalled = true;
}

void RemoveGameSound()
{
    if (!gInstalled)
        return;
    // The audio seam and scene player are cleared only if they are still ours, so a replacement
    // set meanwhile survives.
    if (GetGameAudio() == &gGameAudioAdapter)
        SetGameAudio(nullptr);
    if (GetSceneSoundPlayer() == &gSceneSoundPlayer)
        SetSceneSoundPlayer(nullptr);
    SetSoundGameLink(nullptr);
    gInstalled = false;
}
