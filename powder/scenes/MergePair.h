#pragma once

#include "powder/scenes/MapStory.h"

#include <string>

// Two small grid Drobbles of one colour placed edge to edge on the floor platform join at the first
// merge pass; then a Drobble dropped onto the platform's spike is struck and bursts. The story notes
// the join (groups, joints, the join sound), the strike and the burst, and at last the scene's pool
// counts once the burst piece has gone.
class CMergePairStory final : public CMapStory
{
public:
    explicit CMergePairStory(const char* pszMapPath);

private:
    enum EPhase
    {
        kJoining,
        kFalling,
        kBursting
    };
    void Direct() override;
    void NoteJoin();
    void WatchSpikedPiece();
    int CountGroups() { return Scene().m_Groups.GetSize(); }

    EPhase m_Phase = kJoining;
    CPowderGroup* m_pLeft = nullptr;
    CPowderGroup* m_pSpiked = nullptr;
    std::string m_BeforeSpikedCounts;
    int m_nSteps = 0;
};
