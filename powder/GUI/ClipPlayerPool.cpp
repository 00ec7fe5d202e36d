/*
 * Keeps video players in one list per kind and lends them out without recording who holds them:
 * Take learns what is in use only from the busy list its caller passes. Players stay owned by the
 * pool, so a borrowed pointer dangles once Clear or the destructor has run.
 */
#include "powder/GUI/ClipPlayerPool.h"

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include "powder/GUI/GameMenuAssets.h"

#include <algorithm>

namespace
{
// Back to the first frame as a newly made instance starts: time 0, forwards, speed and ratio 1, and
// the first frame shown (the decoder moves back to it).
void Rewind(CVideoWrapper& player)
{
    player.SetSpeed(1.0f);
    player.SetRatio(1.0f);
    player.SetTime(0.0f);
    player.Update(0);
}
} // namespace

// A negative count becomes 0, as the cast to size_t would otherwise turn it into a huge one.
CClipPlayerPool::CClipPlayerPool(int nKinds) : m_Players(static_cast<std::size_t>(std::max(nKinds, 0))) {}

CClipPlayerPool::~CClipPlayerPool()
{
    Clear();
}

CVideoWrapper* CClipPlayerPool::Take(int nKind, CVideoWrapper* pClip,
                                     const std::vector<const CVideoWrapper*>& busy)
{
    if (!pClip || nKind < 0 || static_cast<std::size_t>(nKind) >= m_Players.size())
        return nullptr;
    std::vector<CVideoWrapper*>& players = m_Players[static_cast<std::size_t>(nKind)];
    for (CVideoWrapper* pPlayer : players)
    {
        if (std::find(busy.begin(), busy.end(), pPlayer) != busy.end())
            continue;
        Rewind(*pPlayer);
        return pPlayer;
    }
    CVideoWrapper* pPlayer = CreateVideoInstance(pClip);
    // A player that opened without frames is deleted and never listed, so Take cannot hand it out
    // later; deleting null does nothing.
    if (!pPlayer || pPlayer->GetFrameCount() == 0)
    {
        delete pPlayer;
        return nullptr;
    }
    players.push_back(pPlayer);
    return pPlayer;
}

void CClipPlayerPool::Clear()
{
    for (std::vector<CVideoWrapper*>& players : m_Players)
    {
        for (CVideoWrapper* pPlayer : players)
            delete pPlayer;
        // Dropping the pointers keeps a second Clear, such as the destructor's, from deleting them
        // twice; the kind itself stays and Take can fill it again.
        players.clear();
    }
}

int CClipPlayerPool::CountOf(int nKind) const
{
    if (nKind < 0 || static_cast<std::size_t>(nKind) >= m_Players.size())
        return 0;
    return static_cast<int>(m_Players[static_cast<std::size_t>(nKind)].size());
}

CClipPlayerPool& FlyingIconPlayers()
{
    static CClipPlayerPool players(kFlyingIconVideoCount);
    return players;
}
