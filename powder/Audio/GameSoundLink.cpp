/*
 * Answers the sound code's questions from the game clock and the global game manager, with
 * defaults while no manager exists.
 */
#include "powder/Audio/GameSoundLink.h"

#include "powder/App/GameManager.h"

float CGameSoundLink::GetRunningTime() const
{
    return GameClockNow();
}

int CGameSoundLink::IsWindowActive() const
{
    // Without a manager the window counts as active.
    return gGlobalGameManager ? gGlobalGameManager->m_bWindowActive : 1;
}

float CGameSoundLink::GetMusicTempo() const
{
    return gGlobalGameManager ? gGlobalGameManager->m_fMusicTempo : kDefaultMusicTempo;
}

float CGameSoundLink::GetMusicBeatsPerSecond() const
{
    // Derived from the default tempo so that both fallbacks agree.
    return gGlobalGameManager ? gGlobalGameManager->m_fMusicBeatsPerSecond
                              : kDefaultMusicTempo * kBeatsPerSecondPerTempo;
}

float CGameSoundLink::GetMusicBeatOffset() const
{
    return gGlobalGameManager ? gGlobalGameManager->m_fMusicBeatOffset : 0.0f;
}
