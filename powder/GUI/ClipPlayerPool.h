#pragma once

// Players of preloaded clips, kept by kind and handed out again from their first frame. Opening a
// decoder on a clip costs far more than rewinding one that is open, and the score screens show a clip
// for every move of a run: each kind keeps the players it made, and a player that none of the busy
// ones is goes back to its start instead of a new decoder being opened. Main thread only.

#include <vector>

class CVideoWrapper;

class CClipPlayerPool
{
public:
    explicit CClipPlayerPool(int nKinds);
    ~CClipPlayerPool();
    CClipPlayerPool(const CClipPlayerPool&) = delete;
    CClipPlayerPool& operator=(const CClipPlayerPool&) = delete;

    // A player of the kind's clip at its first frame that is none of the busy players; one is made
    // from the clip when all of the kind's are busy. Null without a clip, for a kind outside the pool
    // or when no player opens.
    CVideoWrapper* Take(int nKind, CVideoWrapper* pClip, const std::vector<const CVideoWrapper*>& busy);
    // Deletes every player; they decode from their clips' memory, so this comes before the clips go.
    void Clear();
    int CountOf(int nKind) const;

private:
    std::vector<std::vector<CVideoWrapper*>> m_Players;
};

// The players of the menu manager's flying stunt-icon clips, one kind per move type: the score
// screens' move reveal takes them, and the menu manager empties the pool before it lets its clips go.
CClipPlayerPool& FlyingIconPlayers();
