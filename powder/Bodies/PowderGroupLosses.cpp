#include "powder/App/Achievements.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
constexpr int kLostList = 0;
// Balls shrunk below this radius are gone as far as play is concerned.
constexpr float kVanishedRadius = 0.5f;
constexpr std::uint32_t kPickupClipEvent = 8;

constexpr int kDrobbleLeftSound = 26;
constexpr int kOtherLeftSound = 69;

constexpr int kSpecialBurstSounds[] = {29, 67, 66, 66};

// The powder balls of vanished and loose balls go on the lost list; 1 when any ball is loose.
int CollectLostBalls(const CPowderGroup& group, DynArray<CPowderBall*>& lost)
{
    int bAnyLoose = 0;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        const bool bLoose = (pBall->m_dwBallFlags & kBallFlagLoose) != 0;
        bAnyLoose |= bLoose ? 1 : 0;
        if ((pBall->m_fRadius < kVanishedRadius || bLoose) && pBall->m_pPowder)
            lost.AddUnique(pBall->m_pPowder);
    }
    return bAnyLoose;
}

void RecordPickup(CGameScene& scene, const CPowderGroup& group)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    CRecorderEvent event(kPickupClipEvent, 0u, 0u);
    event.SetWord(CRecorderEvent::kWordKey, group.m_dwGroupNumber);
    scene.m_pRecorder->RecordEvent(event);
}

// Whether this frame collects the pickup: the clip says so during playback, else a hit on its one
// powder ball (recorded while recording).
bool IsPickupCollectedNow(CGameScene& scene, CPowderGroup& group)
{
    if (scene.IsClipPlayback())
    {
        if (!scene.m_pRecorder->FindEventNow(kPickupClipEvent, group.m_dwGroupNumber))
            return false;
        scene.m_pRecorder->PlayNextEvent(kPickupClipEvent);
        if (!group.m_Powders.IsEmpty())
            group.m_Powders[0]->m_dwFlags |= POWDER_HIT;
        return true;
    }
    if (group.m_Powders.GetSize() != 1 || !(group.m_Powders[0]->m_dwFlags & POWDER_HIT) || group.m_bBroken)
        return false;
    RecordPickup(scene, group);
    return true;
}

void CollectStruckPickup(CGameScene& scene, CPowderGroup& group)
{
    if (!IsPickupCollectedNow(scene, group))
        return;
    ++scene.m_nCollectedPickups;
    ++scene.m_nCollectedPickups2;
    scene.ShowMode40TargetMarker();
    group.Pop();
}

// A group that has come out of its entry flight and whose centre left the play area is lost whole.
void CheckLeftTheLevel(const CGameScene& scene, CPowderGroup& group)
{
    if (group.m_nState == GROUP_STATE_ENTRY_FLIGHT || scene.IsInPlayArea(group.m_vCentre))
        return;
    if (!group.m_Powders.IsEmpty())
    {
        AwardAchievementOnce(group.IsDrobble() ? kAchievementDrobbleLeftLevel : kAchievementBodyLeftLevel);
        group.PlayGroupSound(group.IsDrobble() ? kDrobbleLeftSound : kOtherLeftSound, 1.0f, 0.0f);
    }
    group.m_bBroken = 1;
}

// A struck group of the override colour ends in one big burst.
void FireSpecialBurstIfStruck(CPowderGroup& group)
{
    const std::uint32_t dwDue = GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_STRUCK;
    if ((group.m_dwFlags & dwDue) != dwDue)
        return;
    group.m_dwFlags |= GROUP_FLAG_SPECIAL_BURST;
    for (int nSound : kSpecialBurstSounds)
        PlaySceneSound(nSound, 1.0f, 1.0f);
    group.Burst(1, 0, 0, 0);
    AwardAchievementOnce(kAchievementSpecialBurst);
}

bool ListsAll(const DynArray<CPowderBall*>& list, const DynArray<CPowderBall*>& members)
{
    for (CPowderBall* pPowder : members)
    {
        if (list.Find(pPowder) < 0)
            return false;
    }
    return true;
}
} // namespace

int CPowderGroup::ProcessLosses()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return 0;
    CGameScene& scene = *pScene;
    DynArray<CPowderBall*>& lost = scene.m_PowderWorkLists[kLostList];
    lost.Resize(0);
    const int bAnyLoose = CollectLostBalls(*this, lost);
    if (IsCoin())
        CollectStruckPickup(scene, *this);
    CheckLeftTheLevel(scene, *this);
    FireSpecialBurstIfStruck(*this);
    if (m_bBroken)
    {
        for (CPowderBall* pPowder : m_Powders)
            lost.AddUnique(pPowder);
    }
    else
    {
        IgniteDuePowders(scene, lost);
        StrikeDuePowders(scene, bAnyLoose);
    }
    return TakeOutLosses(scene, lost);
}

int CPowderGroup::TakeOutLosses(CGameScene& scene, const DynArray<CPowderBall*>& lost)
{
    if (!lost.IsEmpty())
    {
        if (CPowderGroup* pPiece = SplitOff(lost))
        {
            for (CPowderBall* pPowder : pPiece->m_Powders)
                scene.RemovePowderBall(pPowder);
            scene.RemovePowderGroup(pPiece);
        }
        else if (!m_Powders.IsEmpty() && ListsAll(lost, m_Powders))
        {
            // Everything is lost but the group pool has no record for the piece: the group goes
            // whole (its release takes the powder balls out of the scene). A partial loss waits for
            // a later pass.
            return LeaveScene(scene);
        }
    }
    return m_Powders.IsEmpty() ? LeaveScene(scene) : 0;
}

int CPowderGroup::LeaveScene(CGameScene& scene)
{
    if (CPlayerController* pController = scene.FindControllerOfGroup(this))
    {
        pController->StampInputTime();
        pController->SelectGroup(nullptr, 0);
    }
    scene.RemovePowderGroup(this);
    return 1;
}
