#include "powder/App/Achievements.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>

namespace
{

// Bombs and Drobbles come in the first three player colours; the fourth marks special bodies.
constexpr int kBodyColors = 3;
constexpr float kDrobblesPerBomb = 4.0f;
constexpr int kSoundRecolour = 82;

// How much a colour wants Drobbles: its bombs per Drobble, a quarter weighted. A colour without
// Drobbles wants none (rather than dividing by zero).
float ColorDemand(const CGameScene& scene, int nColor)
{
    const std::uint32_t nDrobbles = scene.m_anColorDrobbles[nColor];
    if (nDrobbles == 0)
        return -FLT_MAX;
    return static_cast<float>(scene.m_anColorBombs[nColor]) /
           (static_cast<float>(nDrobbles) * kDrobblesPerBomb);
}

// The colour that wants Drobbles most; the lower colour on a tie.
int NeediestColor(const CGameScene& scene)
{
    int nBest = 0;
    float fBest = ColorDemand(scene, 0);
    for (int k = 1; k < kBodyColors; ++k)
    {
        const float fDemand = ColorDemand(scene, k);
        if (fDemand > fBest)
        {
            nBest = k;
            fBest = fDemand;
        }
    }
    return nBest;
}

// A plain body of a colour whose bombs are all gone. A colour index from a file that names no player
// colour has no counts to read, so such a body keeps its colour.
bool IsStranded(const CGameScene& scene, const CPowderGroup& group)
{
    if (group.m_nState == GROUP_STATE_AFTER_ACTION || IsSpecialJellyType(group.m_nJellyType) ||
        group.m_Powders.IsEmpty() || group.HasOverrideColor())
        return false;
    const int nColor = group.GetColorID();
    return IsPlayerColorIndex(nColor) && scene.m_anColorBombs[nColor] == 0;
}

bool IsFlyingUnderControl(const CGameScene& scene, const CPowderGroup& group)
{
    return scene.FindControllerOfGroup(&group) && group.m_bAirborne && !group.m_bLineContact &&
           !group.m_bSlideContact && !group.m_bLineContactPrev;
}

void MoveDrobbleCount(CGameScene& scene, int nFrom, int nTo, std::uint32_t nPowders)
{
    std::uint32_t& nFromCount = scene.m_anColorDrobbles[nFrom];
    nFromCount -= std::min(nPowders, nFromCount);
    scene.m_anColorDrobbles[nTo] += nPowders;
}

void Recolour(CGameScene& scene, CPowderGroup& group, int nTarget)
{
    const int nColor = group.GetColorID();
    group.SetColorIndex(nTarget);
    if (IsFlyingUnderControl(scene, group))
        AwardAchievementOnce(kAchievementComboRushRecolour);
    MoveDrobbleCount(scene, nColor, nTarget, group.m_dwNumPowders);
    PlaySceneSound(kSoundRecolour, 1.0f, 1.0f);
    // A ring of particles that leaves the body whole: explode and keep.
    group.Burst(1, 0, 1, 0);
}

} // namespace

// With no bombs left in any colour there is nothing to change colour for: no body is recoloured, and
// none bursts (every call would burst every stranded body again).
void CGameScene::RecolourDrobbles()
{
    if (m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ ||
        std::all_of(m_anColorBombs, m_anColorBombs + kBodyColors, [](std::uint32_t n) { return n == 0; }))
        return;
    const int nTarget = NeediestColor(*this);
    for (int i = 0; i < m_Groups.GetSize(); ++i)
    {
        CPowderGroup& group = *m_Groups[i];
        if (IsStranded(*this, group))
            Recolour(*this, group, nTarget);
    }
}
