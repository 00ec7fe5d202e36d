#pragma once

// The game manager's side of the sound: its running time, window flag and level-music tempo.

#include "coreengine/Audio/SoundGameLink.h"

class CGameSoundLink final : public ISoundGameLink
{
public:
    float GetRunningTime() const override;
    int IsWindowActive() const override;
    float GetMusicTempo() const override;
    float GetMusicBeatsPerSecond() const override;
    float GetMusicBeatOffset() const override;
};
