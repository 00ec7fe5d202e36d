#pragma once

#include <utility>
#include <vector>

class CPowderBall;
class CStunt;

// Which open stunts a pop can concern, so that a pop looks at a few stunts instead of every one the
// tracker stored: the stunts open at the last update by their targets and by their actors, the stunts
// changed by a merge since, and every stunt stored since.
class COpenStuntIndex
{
public:
    // Forgets everything; the tracker holds nStored stunts now.
    void Clear(int nStored);
    void AddOpen(int nIndex, const CStunt& stunt);
    // Every open stunt has been added: the index is ready for pops.
    void Seal();
    // A merge gave the stunt bodies the index does not know of.
    void MarkChanged(int nIndex);
    // The stunts a pop of the body by the hitter may hit, in the order they were stored.
    void Collect(const CPowderBall* pPowder, const CPowderBall* pHitter, int nStored,
                 std::vector<int>& out) const;

private:
    using TEntry = std::pair<const CPowderBall*, int>;
    // Sorted by body, then stunt; the storage is kept from update to update.
    std::vector<TEntry> m_ByTarget;
    std::vector<TEntry> m_ByActor;
    std::vector<int> m_Changed;
    int m_nIndexed = 0;
};
