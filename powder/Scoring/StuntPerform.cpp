/*
 * Carries out the reward for a scored stunt. CStunt::Perform drives the helpers in a fixed order:
 * credit the groups, step the combo, add the trail mark, raise the pulse, offer the stunt to the
 * round's targets and record it. A cleared screen ends there with a cheer, while other types go on
 * to counting, the icon, the sound, the flat award and the markers. The helpers share the scene,
 * its stunt tracker and the global game manager, and several steps read what an earlier one wrote,
 * so the order matters.
 */
#include "powder/App/Achievements.h"
#include "powder/App/ComboVideoPlayer.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Clips/RecorderEvent.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoringRules.h"
#include "powder/Scoring/SlideDisplayer.h"
#include "powder/Scoring/SplitDisplayer.h"
#include "powder/Scoring/StuntMarkers.h"
#include "powder/Scoring/StuntSprites.h"
#include "powder/Scoring/StuntTutorials.h"

#include "coreengine/Templates/String.h"
#include "coreengine/math/Random.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A Slide's 200 base points step the combo by 1, a Split's 800 by 4 and a Ballistic's 2500 by
// 12.5.
constexpr float kComboStepPerBasePoint = 0.005f;
constexpr int kClearScreenCelebrationCount = 2;
constexpr float kPulsePerDisplaySize = 0.2f;
constexpr float kLargestPulse = 0.8f;
constexpr int kStuntClipEvent = 5;
constexpr float kCheerBase = 500.0f;
constexpr float kCheerSpread = 1000.0f;
constexpr int kClearScreenSound = 109;
constexpr int kAchievementAirStrikes = 6;
constexpr int kAirStrikesForAchievement = 200;
constexpr float kShortestAnchorDistance = 1e-6f;
constexpr float kLeastDisplayOffset = 100.0f;
constexpr float kNudgeDisplayRise = 100.0f;
constexpr float kSniperDisplayShift = 50.0f;
constexpr float kIconDepthOffset = 25.0f;
constexpr float kIconLife = 3.0f;
constexpr float kIconSize = 0.325f;
constexpr float kIconFade = 0.4f;
constexpr float kIconFadeAfter = 1.0f;
constexpr int kIconSpriteKind = 9;
constexpr int kFlatAward = 2500;
constexpr float kAwardRise = 30.0f;
constexpr float kAwardDepth = 20.0f;
constexpr float kAwardSpeed = 20.0f;
constexpr float kAwardGlyphSize = 2.5f;
constexpr float kAwardLife = 1.0f;
constexpr std::uint32_t kAwardColor = 0xFFFFFFFFu;
constexpr int kPaletteColorsForSplits = 3;
constexpr float kSniperReach = 50.0f;
constexpr float kSlideReach = 0.0f;
// The chained-combo video of a forced celebration in Combo Rush.
constexpr float kChainedOffset = 75.0f;
constexpr float kChainedDepth = 40.0f;
constexpr float kChainedLife = 2.0f;
constexpr float kChainedSizeFactor = 0.5f;
constexpr float kSpriteScaleMargin = 0.1f;
constexpr float kChainedFade = 0.1f;
constexpr int kChainedSound = 63;
// The round-target kind that counts slides.
constexpr int kSlideTargetKind = 6;

// Sound played when a stunt of the type is performed.
int StuntSound(int nType)
{
    // Slide, Air Strike and Ballistic have no case of their own and share the default sound.
    switch (nType)
    {
    case SCORE_RAINY_DAY:
        return 52;
    case SCORE_SPLIT:
        return 51;
    case SCORE_SNIPER:
        return 49;
    case SCORE_MAGNET:
        return 48;
    case SCORE_BIRDY:
        return 50;
    case SCORE_HELPFUL_NUDGE:
        return 53;
    default:
        return 47;
    }
}

bool IsCreditedType(int nType)
{
    // Leaves out Clear Screen, which is 0, and the values above 9. CreditGroups uses the type as
    // an index into m_abStuntFlags, so this range also bounds that index.
    return nType >= SCORE_SLIDE && nType <= SCORE_BALLISTIC;
}

// Every group that did the stunt (for a Helpful Nudge: the nudged ones) is credited once.
void CreditGroups(const CStunt& stunt)
{
    const int nType = stunt.m_nStuntType;
    if (!IsCreditedType(nType))
        return;
    const DynArray<CPowderBall*>& doers = nType == SCORE_HELPFUL_NUDGE ? stunt.m_Partners : stunt.m_Actors;
    DynArray<CPowderGroup*> groups;
    for (const CPowderBall* pPowder : doers)
    {
        // The home group is credited, not m_pGroup, which TrailGroup and DisplayPosition use.
        // AddUnique keeps a group with several balls in the stunt from being credited several
        // times.
        if (pPowder && pPowder->m_pHomeGroup)
            groups.AddUnique(pPowder->m_pHomeGroup);
    }
    for (CPowderGroup* pGroup : groups)
    {
        // The counters and the flag are written before the achievement check, which reads them.
        ++pGroup->m_nStuntCount;
        if (nType == SCORE_SLIDE)
            ++pGroup->m_nSlideCount;
        pGroup->m_abStuntFlags[nType] = 1;
        CheckGroupStuntAchievements(pGroup);
    }
}

// In Combo Rush a forced celebration shows the chained-combo video near the score board.
void ShowChainedComboVideo(const CGameScene& scene)
{
    IComboVideoPlayer* pPlayer = gGlobalGameManager ? gGlobalGameManager->GetComboVideoPlayer() : nullptr;
    if (!pPlayer || !scene.m_pScoreBoard)
        return;
    const D3DXVECTOR2& vBoard = scene.m_pScoreBoard->m_vPosition;
    const float fMiddle = (scene.m_fTop + scene.m_fBottom) * 0.5f;
    // The offset points from the board to the level's middle: with the middle at y 300, a board at
    // y 500 gets -75 and the video stands at 425. A board exactly level with the middle gets +75.
    const float fTowardsMiddle = fMiddle - vBoard.y < 0.0f ? -kChainedOffset : kChainedOffset;
    TComboVideoSprite sprite;
    sprite.vPos = D3DXVECTOR3(vBoard.x, vBoard.y + fTowardsMiddle, kChainedDepth);
    sprite.fLife = kChainedLife;
    sprite.fSize = (scene.m_fLevelScale - kSpriteScaleMargin) * kChainedSizeFactor;
    sprite.fFadeTime = kChainedFade;
    pPlayer->SwitchTo("Combos/Chained");
    pPlayer->ShowAsTempSprite(sprite);
}

void StepCombo(const CStunt& stunt, const CGameScene& scene, CScoreCombo& tracker)
{
    if (stunt.m_nStuntType == SCORE_CLEAR_SCREEN)
    {
        // A cleared screen returns before the code that acts on the flag and resets it, so a
        // celebration requested here is not shown by this call.
        if (tracker.m_nComboCount >= kClearScreenCelebrationCount)
            tracker.m_bForceCelebration = 1;
        tracker.BumpCombo(0.0f);
        return;
    }
    tracker.BumpCombo(static_cast<float>(stunt.m_nBasePoints) * kComboStepPerBasePoint);
    // Looked at after the bump, so the flag is judged as BumpCombo leaves it.
    if (!tracker.m_bForceCelebration)
        return;
    if (scene.m_nGameMode == GAME_MODE_COMBO_RUSH)
    {
        ShowChainedComboVideo(scene);
        PlaySceneSound(kChainedSound, 1.0f, 1.0f);
    }
    // Reset in every game mode, although only Combo Rush shows the video and plays its sound.
    tracker.m_bForceCelebration = 0;
}

// The group whose trail a slide-like stunt's displayer follows: the first target's for a Magnet, the
// first actor's otherwise.
const CPowderGroup* TrailGroup(const CStunt& stunt)
{
    const CPowderBall* pPowder = nullptr;
    if (stunt.m_nStuntType == SCORE_MAGNET)
        pPowder = stunt.m_Targets.IsEmpty() ? nullptr : stunt.m_Targets[0].pPowder;
    else
        pPowder = stunt.m_Actors.IsEmpty() ? nullptr : stunt.m_Actors[0];
    // The group the ball is in now. A null result means that no trail is drawn.
    return pPowder ? pPowder->m_pGroup : nullptr;
}

void AddSlideDisplayer(const CStunt& stunt, CScoreCombo& tracker)
{
    const int nType = stunt.m_nStuntType;
    if (nType != SCORE_SLIDE && nType != SCORE_SNIPER && nType != SCORE_MAGNET)
        return;
    // The tracker's list receives the new object, and the combo deletes it once finished. The
    // displayer copies the trail in its constructor, so the group may change afterwards. A Sniper
    // leaves out the points within 50 units of the trail's start; the other two keep the whole
    // trail.
    if (const CPowderGroup* pGroup = TrailGroup(stunt))
        tracker.m_Displayers.Add(
            new CSlideDisplayer(*pGroup, nType == SCORE_SNIPER ? kSniperReach : kSlideReach));
}

void RaisePulse(const CScoreCombo& tracker)
{
    if (gGlobalGameManager)
        gGlobalGameManager->m_fPulse =
            std::max(gGlobalGameManager->m_fPulse,
                     std::min(kPulsePerDisplaySize * tracker.m_fDisplaySize, kLargestPulse));
}

// The stunt goes to the first target of the round that takes it; a Slide that none took is offered to
// the nearest Slide target once more, whatever its reach.
void OfferToRoundTargets(const CStunt& stunt, const CGameScene& scene)
{
    CGameRound* pRound = scene.m_pCurrentRound;
    // A clip being played back must not advance the round's targets a second time.
    if (!pRound || scene.IsClipPlayback())
        return;
    // The order of the list decides when several targets would accept the stunt, because the first
    // taker ends the search.
    for (CRoundTarget& target : pRound->m_Targets)
    {
        if (target.OnStunt(stunt.m_nStuntType, stunt.m_vPosition))
            return;
    }
    if (stunt.m_nStuntType != SCORE_SLIDE)
        return;
    CRoundTarget* pNearest = nullptr;
    float fNearest = FLT_MAX;
    for (CRoundTarget& target : pRound->m_Targets)
    {
        const float fDistSq = DistanceSquared(D3DXVECTOR2(target.m_fPosX, target.m_fPosY), stunt.m_vPosition);
        // Squared distances order the targets just as true distances would, without a square root.
        // On a tie the earlier target stays.
        if (target.m_nType == kSlideTargetKind && (!pNearest || fDistSq < fNearest))
        {
            pNearest = &target;
            fNearest = fDistSq;
        }
    }
    if (!pNearest)
        return;
    const float fRadius = pNearest->m_fRadius;
    // The radius is widened for this one call and put back right after, so the target keeps its
    // own reach for later stunts. The result of the call is not used.
    pNearest->m_fRadius = FLT_MAX;
    pNearest->OnStunt(stunt.m_nStuntType, stunt.m_vPosition);
    pNearest->m_fRadius = fRadius;
}

void RecordStuntEvent(const CStunt& stunt, CGameScene& scene)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    // The event holds only the position and the stunt type; points, actors and targets are not
    // written to it.
    CRecorderEvent event(kStuntClipEvent, stunt.m_vPosition.x, stunt.m_vPosition.y);
    event.SetWord(CRecorderEvent::kWordKey, static_cast<std::uint32_t>(stunt.m_nStuntType));
    scene.m_pRecorder->RecordEvent(event);
}

bool IsLiveOrFullClip(const CGameScene& scene)
{
    // True in live play, when the scene neither records nor plays a clip, and for a shared clip
    // whatever those two flags say.
    return (!scene.m_bRecording && !scene.m_bPlaying) || scene.m_bSharedClip;
}

// The crowd cheers a cleared screen; its sound plays in live play unless the camera is in its special
// mode.
void CheerClearScreen(const CGameScene& scene)
{
    if (ICrowdSoundManager* pCrowd = gGlobalGameManager ? gGlobalGameManager->m_pCrowd : nullptr)
    {
        pCrowd->CueCheer();
        // The crowd gets 500 plus up to a random share of 1000, so a random value of 0.5 adds
        // 1000. This happens even when the sound below is held back.
        pCrowd->AddScore(kCheerBase + DCR_GetRandomUnit() * kCheerSpread);
    }
    const bool bCameraSpecial = scene.m_pCamera && scene.m_pCamera->IsInSpecialMode();
    if (!bCameraSpecial && IsLiveOrFullClip(scene))
        PlaySceneSound(kClearScreenSound, 1.0f, 1.0f);
}

void CountPerformed(const CStunt& stunt, CGameScene& scene, CScoreCombo& tracker)
{
    // The scene, round and tracker counts go up in clip playback too; only the user's lasting
    // totals below are guarded. ShowStuntMarkers later reads the scene's count, so it must already
    // include this stunt.
    scene.m_nStuntsPerformed = SaturatingAdd(scene.m_nStuntsPerformed, 1);
    if (scene.m_pCurrentRound)
        scene.m_pCurrentRound->m_nStuntCount = SaturatingAdd(scene.m_pCurrentRound->m_nStuntCount, 1);
    tracker.m_bComboActive = 1;
    tracker.m_nStuntsPerformed = SaturatingAdd(tracker.m_nStuntsPerformed, 1);
    IUserInformation* pUser = gGlobalGameManager ? gGlobalGameManager->m_pUserInformation : nullptr;
    if (!pUser || scene.IsClipPlayback() || !IsFrontEndPlaying())
        return;
    const int nTotal = pUser->CountStunt(stunt.m_nStuntType);
    // Tested for equality, so the achievement is requested when the total lands on 200 and not on
    // later strikes.
    if (stunt.m_nStuntType == SCORE_AIR_STRIKE && nTotal == kAirStrikesForAchievement)
        AwardAchievementOnce(kAchievementAirStrikes);
    pUser->CheckMilestoneAchievements();
}

CSplitDisplayer* AddSplitDisplayer(CStunt& stunt, const CGameScene& scene, CScoreCombo& tracker)
{
    if (stunt.m_nStuntType != SCORE_SPLIT)
        return nullptr;
    auto* pDisplayer = new CSplitDisplayer(stunt.m_vPosition, stunt.m_vDirection);
    const int nColor = static_cast<int>(DCR_GetRangedInteger(kPaletteColorsForSplits));
    pDisplayer->m_dwColor = LightenHalfway(scene.GetPlayerColor(nColor));
    tracker.m_Displayers.Add(pDisplayer);
    const D3DXVECTOR2& d = stunt.m_vDirection;
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero direction stays as it is, which avoids dividing by 0.
    if (fLength > 0.0f)
        stunt.m_vDirection = d / fLength;
    // The tracker's list holds the object; the caller only borrows the pointer.
    return pDisplayer;
}

// Where the icon and the award number appear: for pop-scored stunts at least 100 from the first pops
// towards the stunt; a nudge higher; a Sniper a little towards where its group flew.
D3DXVECTOR2 DisplayPosition(const CStunt& stunt)
{
    const int nType = stunt.m_nStuntType;
    D3DXVECTOR2 p = stunt.m_vPosition;
    if (nType == SCORE_RAINY_DAY || nType == SCORE_HELPFUL_NUDGE || nType == SCORE_MAGNET)
    {
        const D3DXVECTOR2 d = stunt.m_vPosition - stunt.m_vAnchor;
        const float L = std::sqrt(d.x * d.x + d.y * d.y);
        // The spot lies half the distance from the anchor, but no less than 100: 300 apart gives
        // 150, 120 apart gives 100, and 50 apart also gives 100, which is beyond the stunt itself.
        // Without a usable direction the stunt's own position stays.
        if (L > kShortestAnchorDistance)
            p = stunt.m_vAnchor + d * (std::max(L * 0.5f, kLeastDisplayOffset) / L);
    }
    if (nType == SCORE_HELPFUL_NUDGE)
        p.y += kNudgeDisplayRise;
    // From here on only a Sniper is left, and without an actor, a group or a trail it keeps its
    // plain position.
    if (nType != SCORE_SNIPER)
        return p;
    const CPowderBall* pActor = stunt.m_Actors.IsEmpty() ? nullptr : stunt.m_Actors[0];
    const CPowderGroup* pGroup = pActor ? pActor->m_pGroup : nullptr;
    if (!pGroup || pGroup->m_Trail.IsEmpty())
        return p;
    const DynArray<D3DXVECTOR2>& trail = pGroup->m_Trail;
    const D3DXVECTOR2 d = trail[trail.GetSize() - 1] - p;
    const float L = std::sqrt(d.x * d.x + d.y * d.y);
    // The shift is 50 units however far the trail's last point is, so it can pass a point that is
    // nearer than that.
    if (L > 0.0f)
        p += d * (kSniperDisplayShift / L);
    return p;
}

// The floating icon of the stunt type, unless the type floats a video instead.
CTempSprite* ShowIcon(const CStunt& stunt, const D3DXVECTOR2& p)
{
    if (!gGlobalGameManager)
        return nullptr;
    // The phase is stepped before the video is considered, so it advances even for a stunt that
    // ends up without an icon.
    const float fPhase = gGlobalGameManager->StepLinePhase();
    // A Split's icon is set 25 behind or ahead of the phase on the opposite side from other types,
    // so for a phase of 0 it gets depth 25 and the others get -25.
    const float fDepth =
        stunt.m_nStuntType == SCORE_SPLIT ? fPhase + kIconDepthOffset : fPhase - kIconDepthOffset;
    if (gGlobalGameManager->NextFloatingStuntVideo(stunt.m_nStuntType))
        return nullptr;
    CTextureHandle* pIcon = gGlobalGameManager->GetStuntIcon(stunt.m_nStuntType);
    IStuntSprites* pSprites = GetStuntSprites();
    if (!pIcon || !pSprites)
        return nullptr;
    TStuntSprite sprite;
    sprite.pTexture = pIcon;
    sprite.vPos = D3DXVECTOR3(p.x, p.y, fDepth);
    sprite.fLife = kIconLife;
    sprite.fSize = kIconSize;
    sprite.fFade = kIconFade;
    sprite.fFadeTimeAfter = kIconFadeAfter;
    sprite.nKind = kIconSpriteKind;
    sprite.bRotationAxis = 1;
    // Taken after AddSplitDisplayer has brought a split's direction to unit length.
    sprite.vRotationAxis = stunt.m_vDirection;
    return pSprites->CreateSprite(sprite);
}

void AwardFlatPoints(CGameScene& scene, const D3DXVECTOR2& p)
{
    // The amount is the same for each type that gets here and does not use m_nPoints. It is added
    // before the digit renderer is looked up, so a headless run scores the same.
    scene.m_nScore = SaturatingAdd(scene.m_nScore, kFlatAward);
    IFloatingDigits* pDigits = GetFloatingDigits();
    if (!pDigits)
        return;
    String text;
    text.SetNumberWithCommas(static_cast<std::uint64_t>(kFlatAward));
    pDigits->Draw(static_cast<const char*>(text), D3DXVECTOR3(p.x, p.y + kAwardRise, kAwardDepth),
                  D3DXVECTOR3(0.0f, kAwardSpeed, 0.0f), kAwardGlyphSize, kAwardLife, kAwardColor);
}
} // namespace

// Needs the scene and its stunt tracker and otherwise leaves everything untouched. The stunt
// itself is changed as well: a split's direction is normalised, and the display position and the
// score before the award are stored in it.
void CStunt::Perform()
{
    CGameScene* pScene = gGlobalPointerToScene;
    CScoreCombo* pTracker = pScene ? pScene->m_pStuntTracker : nullptr;
    // A stunt is performed by the scene's current tracker; there is nothing to perform it for without one.
    if (!pTracker)
        return;
    CGameScene& scene = *pScene;
    CreditGroups(*this);
    StepCombo(*this, scene, *pTracker);
    AddSlideDisplayer(*this, *pTracker);
    RaisePulse(*pTracker);
    OfferToRoundTargets(*this, scene);
    RecordStuntEvent(*this, scene);
    // A cleared screen stops here, so it adds nothing to the performed counts and gets no icon,
    // flat award or marker.
    if (m_nStuntType == SCORE_CLEAR_SCREEN)
    {
        CheerClearScreen(scene);
        return;
    }
    CountPerformed(*this, scene, *pTracker);
    // Has to run before ShowIcon, which uses the direction that this step normalises.
    CSplitDisplayer* pSplitDisplayer = AddSplitDisplayer(*this, scene, *pTracker);
    const D3DXVECTOR2 vDisplay = DisplayPosition(*this);
    CTempSprite* pIcon = ShowIcon(*this, vDisplay);
    m_vDisplayPosition = vDisplay;
    // Must stay ahead of AwardFlatPoints, or the stored score would already contain the 2500.
    m_nScoreAtPerform = scene.m_nScore;
    PlaySceneSound(StuntSound(m_nStuntType), 1.0f, 1.0f);
    AwardFlatPoints(scene, vDisplay);
    // Both pointers may be null here: the icon when a video floats instead or nothing can draw it,
    // the split displayer for any type but Split.
    if (IsLiveOrFullClip(scene))
        RunTrainingHooks(*this, scene, pIcon, pSplitDisplayer);
    ShowStuntMarkers(scene, vDisplay);
}
