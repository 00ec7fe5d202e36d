#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{

// Tempo (beats per minute) and beat offset (beats) of the loops the game knows; the last loop keeps
// the tempo before it.
struct TLoopTempo
{
    float fTempo;
    float fBeatOffset;
};

constexpr TLoopTempo kLoopTempos[] = {
    {136.0f, 0.0f},  {136.0f, 0.0f},  {138.0f, 0.0f}, {139.0f, 8.0f}, {141.0f, 30.0f}, {139.0f, 0.0f},
    {141.0f, 26.0f}, {139.0f, 24.0f}, {110.0f, 0.0f}, {111.0f, 0.0f}, {110.0f, 0.0f},  {140.0f, 8.0f},
};
constexpr int kTempoCount = static_cast<int>(sizeof(kLoopTempos) / sizeof(kLoopTempos[0]));
constexpr int kLastLoop = 12;
constexpr int kMenuKind = 0;
constexpr int kQuietKind = 3;
constexpr int kLevelKind = 1;
constexpr float kBeatsPerSecondPerTempo = 0.016666668f;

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
        m_fMusicBeatOffset = 0.0f;
        if (nLoop >= 0 && nLoop < kTempoCount)
        {
            m_fMusicTempo = kLoopTempos[nLoop].fTempo;
            m_fMusicBeatOffset = kLoopTempos[nLoop].fBeatOffset;
        }
        m_fMusicBeatsPerSecond = m_fMusicTempo * kBeatsPerSecondPerTempo;
    }
    else if (nLoop > kLastLoop)
    {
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
