/*
 * Starts the level and menu music through the game's audio and does nothing without it. A loop
 * number of -1 lets the audio choose the next track of a fitting kind. For a chosen level track
 * the beat values are set as well.
 */
#include "coreengine/Audio/MusicTempo.h"
#include "coreengine/Audio/SoundGameLink.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr int kLastLoop = 12;
constexpr int kMenuKind = 0;
constexpr int kQuietKind = 3;
constexpr int kLevelKind = 1;

} // namespace

void CGameManager::PlayLevelMusic(int nLoop)
{
    IGameAudio* audio = GetGameAudio();
    if (!audio)
        return;
    if (nLoop == -1)
    {
        const bool quiet = m_pScene && (m_pScene->m_nGameMode == GAME_MODE_TRAINING ||
                                        m_pScene->m_nGameMode == GAME_MODE_MASTER_SHOTS);
        nLoop = audio->ChooseNextTrack(quiet ? kQuietKind : kLevelKind);
        // Reset for a loop without tempo data, which would otherwise keep the last track's offset;
        // the tempo itself stays as it was.
        m_fMusicBeatOffset = 0.0f;
        TLoopTempo tempo{};
        if (GetLoopTempo(nLoop, tempo))
        {
            m_fMusicTempo = tempo.fTempo;
            m_fMusicBeatOffset = tempo.fBeatOffset;
        }
        m_fMusicBeatsPerSecond = m_fMusicTempo * kBeatsPerSecondPerTempo;
    }
    else if (nLoop > kLastLoop)
    {
        // A number past the last loop leaves the current track playing.
        return;
    }
    audio->ChangeLevelTrack(nLoop);
}

void CGameManager::PlayMenuMusic(int nLoop)
{
    IGameAudio* audio = GetGameAudio();
    if (!audio)
        return;
    audio->ChangeMenuTrack(nLoop == -1 ? audio->ChooseNextTrack(kMenuKind) : nLoop);
}
