/*
 * Stages a chain of lit bombs and notes how it unfolds. The constructor records the pool counts
 * and places the bombs; each call of Direct then compares the scene with what was already noted
 * and adds only what is new. Joins are looked at first, because a detonation is recognised by a
 * chain that has had joins and is now empty. Once no bombs remain, the story ends when the pools
 * match their starting counts or the wait runs out.
 */
#include "powder/scenes/BombChain.h"

#include "powder/Bodies/PowderBall.h"

#include <cstdio>

namespace
{
// Two rows of six on the floor platform, clear of its spike.
constexpr float kFirstX = 230.0f;
constexpr float kSpacing = 36.0f;
constexpr float kLowRowY = 275.0f;
constexpr float kHighRowY = 300.0f;
constexpr int kPerRow = 6;
// Matching confetti adds 0.2 a hit; above 2.5 the bomb is lit.
constexpr float kLitHitTimer = 3.0f;
constexpr int kChainGrowsSound = 68;
// Frames the story waits after the last pop for the removed records to go back to their pools.
constexpr int kSettleFrames = 120;

int CountBombGroups(const CGameScene& scene)
{
    int n = 0;
    for (const CPowderGroup* pGroup : scene.m_Groups)
        n += pGroup->m_nJellyType == JELLY_BOMB ? 1 : 0;
    return n;
}
} // namespace

CBombChainStory::CBombChainStory(const char* pszMapPath) : CMapStory(pszMapPath)
{
    if (!Problems().empty())
        return;
    // Must be taken before the first AddBomb, since NotePops waits for this same text to return.
    m_StartCounts = PoolCounts();
    for (int i = 0; i < kBombs; ++i)
    {
        // Bomb 7 falls in column 7 % 6 = 1, so x = 230 + 36 = 266, and in the high row, y = 300.
        const float x = kFirstX + kSpacing * static_cast<float>(i % kPerRow);
        const float y = i < kPerRow ? kLowRowY : kHighRowY;
        CPowderGroup* pGroup = World().AddBomb(D3DXVECTOR2(x, y));
        if (!pGroup)
            break;
        pGroup->SetColorIndex(0);
        CPowderBall* pBomb = pGroup->m_Powders[0];
        pBomb->m_fHitTimer = kLitHitTimer;
        m_Bombs.push_back(pBomb);
    }
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine),
                  "%zu bombs of colour 0 lit (hit timer %.1f); pools before them: ", m_Bombs.size(),
                  static_cast<double>(kLitHitTimer));
    Note(szLine + m_StartCounts);
}

int CBombChainStory::CountChainedBombs()
{
    int n = 0;
    if (Scene().m_pBombGroups)
    {
        for (const CBombDetonationGroup* pRecord : *Scene().m_pBombGroups)
            n += pRecord->m_Bombs.GetSize();
    }
    return n;
}

void CBombChainStory::Direct()
{
    if (m_Bombs.empty())
    {
        End("no bombs: the map did not load");
        return;
    }
    NoteJoins();
    NoteDetonation();
    NotePops();
}

void CBombChainStory::NoteJoins()
{
    // The whole sound log is rescanned on each call; with 3 joins noted and 5 matching sounds in
    // it, only the fourth and fifth are written.
    const auto& played = Sounds().Played();
    int nSeen = 0;
    for (const CRecordingSoundPlayer::TVoice& voice : played)
    {
        if (voice.nSoundId != kChainGrowsSound)
            continue;
        if (++nSeen <= m_nJoinSounds)
            continue;
        char szLine[96];
        std::snprintf(szLine, sizeof(szLine), "bomb %d joins the chain, sound 68 at pitch %.3f", nSeen,
                      static_cast<double>(voice.fPitch));
        Note(szLine);
    }
    m_nJoinSounds = nSeen;
}

void CBombChainStory::NoteDetonation()
{
    // An empty chain also describes the time before the first join, so at least one join sound is
    // required.
    if (m_bDetonated || m_nJoinSounds == 0 || CountChainedBombs() > 0)
        return;
    m_bDetonated = true;
    const auto& videos = Manager().comboVideo.m_Videos;
    char szLine[128];
    std::snprintf(szLine, sizeof(szLine), "the chain detonates: tier \"%s\", score %d",
                  videos.empty() ? "none" : videos.back().c_str(), Scene().m_nScore);
    Note(szLine);
    for (std::size_t i = 0; i < m_Bombs.size(); ++i)
    {
        std::snprintf(szLine, sizeof(szLine), "bomb %zu pops at t=%.4f", i + 1,
                      static_cast<double>(m_Bombs[i]->m_fPopTime));
        Note(szLine);
    }
}

void CBombChainStory::NotePops()
{
    // Pops are inferred from the groups left: 12 bombs with 9 left means 3 popped, and the loop
    // notes each one even if several vanish together.
    const int nLeft = CountBombGroups(Scene());
    const int nPopped = static_cast<int>(m_Bombs.size()) - nLeft;
    for (; m_nPops < nPopped; ++m_nPops)
    {
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "a bomb popped (%d of %zu)", m_nPops + 1, m_Bombs.size());
        Note(szLine);
    }
    if (nLeft > 0)
        return;
    const std::string counts = PoolCounts();
    // The wait is scaled by the substeps: at 4 substeps, 480 mismatching calls are allowed and the
    // next one ends the story.
    if (counts == m_StartCounts)
        End("pools back at their start: " + counts);
    else if (++m_nQuietFrames > kSettleFrames * Scene().m_nSubsteps)
        End("pools not back at their start: " + counts + " (start: " + m_StartCounts + ")");
}
