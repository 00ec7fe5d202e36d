/*
 * Gives the level loader the level CRC and each round's two clips through an interface that can be
 * replaced. While no replacement is set the getter hands out the built-in object, so callers need
 * no null test. A replacement is not owned here and must outlive its use.
 */
#include "powder/Round/RoundLevelCompanions.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kRoundClip = 0;

// A clip of the round, or null when it has no events.
CEventRecorder* LoadClip(int bCinematic, int nRound)
{
    auto* pClip = new CEventRecorder(kRoundClip, bCinematic);
    pClip->Load(nRound);
    if (pClip->GetEventCount() > 0)
        return pClip;
    delete pClip;
    return nullptr;
}

class CDefaultCompanions final : public ILevelRoundCompanions
{
public:
    void CalculateLevelCRC(CGameScene& scene) override { scene.CalculateLevelCRC(); }
    void LoadRoundClips(CGameRound& round) override
    {
        // The round owns its clips, so the old ones go first. m_nRoundNumber must already be set,
        // since it selects what is loaded.
        delete round.m_pHowToClip;
        round.m_pHowToClip = LoadClip(kClipHowTo, round.m_nRoundNumber);
        delete round.m_pCinematicClip;
        round.m_pCinematicClip = LoadClip(kClipCinematic, round.m_nRoundNumber);
    }
};

CDefaultCompanions gDefaultCompanions;
ILevelRoundCompanions* gpCompanions = nullptr;
} // namespace

void SetLevelRoundCompanions(ILevelRoundCompanions* pCompanions)
{
    gpCompanions = pCompanions;
}

ILevelRoundCompanions& GetLevelRoundCompanions()
{
    return gpCompanions ? *gpCompanions : gDefaultCompanions;
}
