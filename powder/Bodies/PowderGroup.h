#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/MotionSums.h"
#include "powder/Bodies/PowderAttachment.h"
#include "powder/Physics/PhysicsGroup.h"

#include <cstdint>

class CBallAreaElement;
class CBallSpring;
class CBaseEmitter;
class CBasicBall;
class CGameScene;
class CJellyFace;
class CLineObject;
class CMySound;
class CPowderBall;
struct TJointRecords;

// m_dwFlags bits.
inline constexpr std::uint32_t GROUP_FLAG_STRUCK = 0x1u;
inline constexpr std::uint32_t GROUP_FLAG_SPECIAL_BURST = 0x4u;
inline constexpr std::uint32_t GROUP_FLAG_OVERRIDE_COLOR = 0x400u;

// m_nState values.
inline constexpr int GROUP_STATE_NORMAL = 0;
inline constexpr int GROUP_STATE_ENTRY_FLIGHT = 1;
inline constexpr int GROUP_STATE_AFTER_ACTION = 2;
// Share of gravity at the start of the state after a spent action; it fades to 0 over the state.
inline constexpr float kAfterActionGravityShare = 0.3f;

// m_nSelection values: the Helpful Nudge rule's watch over a bomb group. Free, pressed by the player's
// group, nudged; a piece shed after a spent action is marked so that the rule leaves it alone.
inline constexpr int NUDGE_FREE = 0;
inline constexpr int NUDGE_PRESSED = 1;
inline constexpr int NUDGE_NUDGED = 2;
inline constexpr int NUDGE_SHED_PIECE = 3;

inline constexpr int kGroupTrailLength = 45;
inline constexpr int kGroupLaunchHistory = 5;
inline constexpr int kStuntTypeFlagCount = 10;

// One soft body in play as the player sees it: a Drobble, a bomb, a coin pickup, or several powder
// balls joined by attachments. The group lists the records it is made of (they belong to the physics
// world's pools and the scene's powder pool) and carries the per-life state of the game rules.
// Records live in the scene's group pool, built in place when the pool is set up.
class CPowderGroup : public IPhysicsGroup
{
public:
    CPowderGroup();
    // Gives back whatever the group still holds, then frees the list storage.
    ~CPowderGroup() override;
    CPowderGroup(const CPowderGroup&) = delete;
    CPowderGroup& operator=(const CPowderGroup&) = delete;

    // The game's operations on a group, in the order subclasses override them.
    // Per-life state back to its start values (member lists, face and sounds untouched).
    virtual void Reset();
    // Sounds, face, balls, powder balls and emitter go back; the record stays in the pool.
    virtual void Release();
    virtual void Launch(const D3DXVECTOR2& vDirection, int bInAir);
    // Once per game update, after the physics steps.
    virtual void AnalyseContacts();
    // Once per physics step: UpdateMeasures, then UpdateRules. The world's step takes every group's
    // measures first and then runs the groups' rules in the order of the list.
    void Update();
    // The trail, the count of powder kinds, the centre and the velocity (UpdateCenterAndVelocityOfStep).
    // Reads and writes only the group, its powder balls and its balls, so groups take their measures on
    // any thread side by side.
    virtual void UpdateMeasures();
    // The rest of the step's work: the entry flight's clock, the states, the action, the slide, the
    // contact flags, the emitter. May change the scene's lists, start sounds and reach other groups.
    virtual void UpdateRules();
    // The step of state 2.
    virtual void UpdateAfterAction();
    virtual void Burst(int nFlag0, int nFlag1, int nFlag2, int nFlag3);
    // A group leaves the scene (also called on the leaving group itself).
    virtual void OnGroupRemoved(CPowderGroup* pRemoved);
    virtual void OnExplosion(CPowderBall* pBomb);
    // Blows the group apart in particles: a partial stage of a charge, or the final blast. Only kinds
    // that charge up explode; a plain group does nothing.
    virtual void Explode(int bBig, int bPartial)
    {
        (void)bBig;
        (void)bPartial;
    }

    // What the integrator reads and writes.
    DynArray<CBasicBall*>& GetPhysicsBalls() override { return m_Balls; }
    int GetPhysicsState() const override { return m_nState; }
    float GetPhysicsTimeScale() const override { return m_fTimeScale; }
    D3DXVECTOR2 GetPhysicsVelocity() const override { return m_vVelocity; }
    // Keeps the line and the larger of the weight and the amount already noted.
    void RecordSlide(CLineObject* pLine, float fWeight) override;
    // After a spent action the pull fades from 0.3 of gravity to none over the state.
    float GetGravityShare() const override;
    // Coin pickups wait at home.
    bool IsPulledHome() const override { return IsCoin(); }
    bool IsActing() const override { return m_nActionMode != 0; }
    void OnPhysicsStep() override {}

    // Reset (through the table), then the powder ball as the first member; the group takes its kind.
    void InitFromPowderBall(CPowderBall* pPowder);
    // Lists the powder ball's balls, springs and elements with the group's and adds their mass.
    void AddPowderBall(CPowderBall* pPowder);
    // Keeps 8 copies of the last ball pointer behind the ball list (count unchanged).
    void PadBallList();
    // Takes ball [index] out of the group, its powder ball and the world; every joint that uses it is
    // dissolved and its springs and elements go back to their pools. Nothing for a bad index.
    void RemoveBall(int nIndex);
    // Mean position and velocity of the balls; balls faster than the cap are slowed to it when the
    // group as a whole moves faster than the cap.
    void UpdateCenterAndVelocity();
    // What UpdateCenterAndVelocity sums of the balls, worked out ahead of the group's own work in physics
    // step dwStep. Reads only the group's balls and writes only this group, so groups prepare on any
    // thread side by side.
    void PrepareCenterAndVelocity(std::uint32_t dwStep);
    // UpdateCenterAndVelocity from sums taken in the scene's current step of this very ball list, else
    // from the balls: the same bits either way. The sums are the group's prepared ones or, for a group of
    // one powder ball holding the same balls, those the powder ball's pre-step took for its centre.
    void UpdateCenterAndVelocityOfStep();
    // Largest distance of a ball centre from the group centre (ball radii not added).
    void UpdateBoundingRadius();
    void CountPowderKinds();
    // Every 1/120 s of physics the current centre goes to the front of the trail.
    void UpdateTrail();
    // Each ball's coordinate in the group's body texture: a square of at least 512 units around the
    // balls, mapped onto 3 x 3 texture repeats.
    void ComputeTextureCoords();
    void SetColorIndex(int nIndex);
    // On: flag 0x400 and the palette's override colour; off: each powder ball's own palette colour.
    void SetOverrideColor(bool bOn);
    bool HasOverrideColor() const { return (m_dwFlags & GROUP_FLAG_OVERRIDE_COLOR) != 0; }
    void SetFlags(std::uint32_t dwFlags) { m_dwFlags = dwFlags; }
    // Colour index of the first powder ball; -1 for a group without powder balls.
    int GetColorID() const;
    // Stops the group's voice and plays the sound as its new voice at the effects volume; a rate not
    // strictly between 1e-6 and 1000 (callers pass FLT_MAX) is replaced by a random 0.8 .. 1.2.
    void PlayVoice(int nSoundId, float fRate);
    // Plays the sound once at the effects volume x fVolume, pitch 1 +- half the spread.
    void PlayGroupSound(int nSoundId, float fVolume, float fPitchSpread);

    // States and actions. The caller sets state 1 before or after starting the flight.
    void StartEntryFlight(const D3DXVECTOR2& vTarget);
    // The player controller's tests: 1 when the launch of that kind is allowed now.
    int CanLaunch() const;
    int CanUseTalent9() const;
    int CanUseTalent10() const;
    int CanUseTalent11() const;
    // Once per game update from the contact analysis: ends a mid-air action whose momentum is spent.
    void CheckActionSpent();
    // Ends a mid-air action and starts state 2 (the argument is not used).
    void EndAction(int nUnused);
    // A long shot at a pressed or nudged bomb of the group's colour scores a stunt.
    void CheckLongShot();
    void ReportSlideStunt();

    // Contact analysis pieces.
    void UpdateImpactSounds(float fStuckBalls, int bAnyStuck, int bAnyTouching, float fSpeedFactor);
    // Every physics step, from Update.
    void UpdateSlide();
    // The group's emitter, registered with the scene's particle system, when it has none.
    void CreateEmitter(std::uint32_t dwColor);

    // Launching and the action reactions.
    // The player starts to hold the launch of a ready group.
    void BeginAim();
    void ResetActionMode();
    // A talk bubble of a tutorial: the body strikes a talking pose while the face speaks.
    void Say(const char* pszText, float fSeconds);
    // Once per physics step while an action mode is set.
    void UpdateActionReaction();

    // Merging and taking a group apart.
    // Two touching balls of different powder balls, a of this group: joins them when kinds, colours
    // and the outline geometry allow; a ball of another group brings its whole group along (Absorb).
    void MergeOnContact(CBasicBall* pA, CBasicBall* pB);
    // This group takes over everything the other holds; the other leaves the scene.
    void Absorb(CPowderGroup* pOther);
    // A new group in the scene holding the listed powder balls of this group; null when none of them
    // belongs to this group or the group pool is exhausted.
    CPowderGroup* SplitOff(const DynArray<CPowderBall*>& powders);
    // Every set of powder balls connected by joints but the largest becomes a group; nonzero when split.
    int SplitIntoConnectedParts();
    // bBombs set: every bomb powder ball leaves as a group of its own; clear: every other one.
    void SplitByKind(int bBombs);
    void AdoptPowders();
    // Registers a joint's records with the world (its springs marked as joint springs, their end balls
    // as joint ends) and lists them, and the joint, with the group. Needs a scene with a world.
    void AddJoint(const TJointRecords& records, CPowderBall* pPowder0, CPowderBall* pPowder1);
    // The Helpful Nudge rule starts watching afresh: snapshot of centre and velocity, state free.
    void RestartNudgeWatch();
    // The centre and velocity the rule measures a nudge against.
    void TakeNudgeSnapshot();
    // Hooks the scene calls that have nothing to do for a plain group.
    void Draw() {}
    void OnPowderRemoved(CPowderBall* pPowder) { (void)pPowder; }

    // Bookkeeping of losses after a game update: lost pieces, collected pickups, leaving the level,
    // bombs lit and struck pieces. Nonzero when the group itself left the scene's active list.
    int ProcessLosses();
    // A powder ball of the group whose pop is due: a bomb bursts and pops, a hit piece splits off and
    // bursts. 1 when the strike was carried out.
    int StrikePowder(CPowderBall* pPowder);
    // A strike a clip recorded, by the powder ball's index as the clip stores it; an index that names
    // no powder ball of the group marks the clip as out of step with the scene.
    void StrikeRecordedPowder(float fIndex, int bAnyLoose);
    // The pop of the group: explosion notice, stunt, confetti and sounds; then it breaks apart (a
    // pickup bursts instead).
    void Pop();
    // The confetti and score of a collected pickup.
    void PopConfetti();
    // Dissolves the group into loose balls: its springs and elements leave the world, its powder balls
    // the scene; the balls stay until the next loss bookkeeping takes them.
    void BreakApart();
    void UpdateEntryFlight();
    // The one-frame particle records the body is drawn with: a blob per ball, area element and bomb
    // powder, one for the face, glow streaks, and a coin's records and sparkles.
    void BuildDrawRecords();
    // Streaks of a fast or highlighted body; forced streaks ignore the once-a-frame limit.
    void EmitGlowStreaks(bool bForced);
    void BuildCoinRecords();
    void EmitCoinSparkles();
    // The player's body in the air-strike and qualification events glows with its motion.
    void EmitPlayerGlow();
    void UpdateFace();
    void UpdateFaceTint(float fStrength);

    bool IsDrobble() const { return m_nJellyType == JELLY_DROBBLE; }
    bool IsCoin() const { return m_nJellyType == JELLY_COIN; }
    // Balls, powder balls, records, face, sounds or emitter still held.
    bool HoldsAnything() const;

    // The group's position in the scene's active list (its row in the pressure matrix).
    int m_nSceneIndex = -1;
    // Running number from the scene; the key of the group's clip events.
    std::uint32_t m_dwGroupNumber = 0;
    int m_nJellyType = JELLY_DROBBLE;
    std::uint32_t m_dwFlags = 0;
    // Read by the physics step's worker threads for every group in every step, and seldom written: they
    // share the record's first line with the fields above, apart from the fields the group's update
    // writes on the calling thread in every step (a line written by one processor is a slow read for
    // the others).
    int m_nState = GROUP_STATE_NORMAL;
    float m_fTimeScale = 1.0f;
    // 0 none, 1 charging, 2 launched from rest, 3 plain mid-air action, 4-6 talent actions, 128 talking.
    int m_nActionMode = 0;
    int m_abCuePlayed[2] = {0, 0};
    DynArray<CPowderBall*> m_Powders;
    // Every ball of every powder ball, padded by 8 copies of the last pointer.
    DynArray<CBasicBall*> m_Balls;
    DynArray<CBallSpring*> m_Springs;
    DynArray<CBallAreaElement*> m_Elements;
    DynArray<CPowderAttachment> m_Attachments;
    DynArray<CBallSpring*> m_AttachSprings;
    DynArray<CBallAreaElement*> m_AttachElements;
    CJellyFace* m_pFace = nullptr;
    std::uint32_t m_dwNumBalls = 0;
    std::uint32_t m_dwNumSprings = 0;
    std::uint32_t m_dwNumElements = 0;
    std::uint32_t m_dwNumPowders = 0;
    std::uint32_t m_dwNumNormalPowders = 0;
    std::uint32_t m_dwNumSpecialPowders = 0;
    std::uint32_t m_dwNumStuckBalls = 0;
    float m_fMass = 0.0f;
    int m_bSpinPositive = 0;
    int m_bClinging = 0;
    D3DXVECTOR2 m_vContactNormal{0.0f, 1.0f};
    CPowderBall* m_pTopPowder = nullptr;
    int m_bSlideContact = 0;
    int m_bLineContact = 0;
    int m_bLineContactPrev = 0;
    int m_bGroupContact = 0;
    int m_bHasTouched = 1;
    int m_bReady = 0;
    int m_bBroken = 0;
    int m_bTalent10Used = 0;
    int m_bAirborne = 0;
    int m_bActed = 0;
    int m_bTalent11Used = 0;
    int m_bTalent9Used = 0;
    std::uint32_t m_dwNormalPowdersAtEnd = 0;
    CBasicBall* m_pLeadBall = nullptr;
    float m_fStateTime = 0.0f;
    float m_fNextSpinSound = 0.0f;
    float m_fPeakSpin = 0.0f;
    float m_fNextShed = 0.0f;
    // Newest first.
    float m_afLaunchTime[kGroupLaunchHistory] = {};
    D3DXVECTOR2 m_avLaunchPos[kGroupLaunchHistory];
    float m_fStateDuration = 5.0f;
    float m_fRestTime = 0.0f;
    D3DXVECTOR2 m_vCentre;
    // The centre at the start of the current update.
    D3DXVECTOR2 m_vPrevCentre;
    D3DXVECTOR2 m_vVelocity;
    float m_fRadius = 0.0f;
    D3DXVECTOR2 m_vEntryTarget;
    D3DXVECTOR2 m_vEntryStart;
    D3DXVECTOR2 m_vEntryDir;
    D3DXVECTOR2 m_vEntryVel;
    float m_fEntrySpin = 0.0f;
    float m_fEntryDuration = 0.0f;
    float m_fEntryClock = 0.0f;
    int m_bEntryVisible = 0;
    float m_fSlideLevel = 0.0f;
    float m_fSlideAmount = 0.0f;
    int m_bSlideReported = 0;
    CMySound* m_pSlideVoice = nullptr;
    CLineObject* m_pSlideLine = nullptr;
    // The last 45 centres, newest first.
    DynArray<D3DXVECTOR2> m_Trail;
    float m_fTrailTimer = 0.0f;
    D3DXVECTOR2 m_vActionStartPos;
    float m_fActionDistance = 0.0f;
    float m_fSlideGlow = 0.0f;
    // The second clock's time when the group last wrote its element streaks.
    float m_fStreakTime = 0.0f;
    float m_fHighlight = 0.0f;
    float m_fPulse = 0.0f;
    // Nudge state of the Helpful Nudge rule (NUDGE_FREE ...).
    int m_nSelection = NUDGE_FREE;
    D3DXVECTOR2 m_vNudgeVelocity;
    D3DXVECTOR2 m_vNudgeCentre;
    float m_fNudgeContactTime = 0.0f;
    float m_fLastContactTime = 0.0f;
    float m_fLastSlideContactTime = 0.0f;
    float m_fImpactLevel = 0.0f;
    CMySound* m_pImpactVoice = nullptr;
    float m_fRollLevel = 0.0f;
    CMySound* m_pRollVoice = nullptr;
    CMySound* m_pVoice = nullptr;
    CMySound* m_pActionSound = nullptr;
    // Voice lines the talk bubble speaking through the group still has to say; -1 while none shows.
    int m_nTalkLinesLeft = -1;
    float m_fActionTime = 0.0f;
    D3DXVECTOR2 m_vPrevVelocity;
    D3DXVECTOR2 m_vLaunchPos;
    int m_nLaunchFrame = 0;
    float m_fDrag = 50.0f;
    float m_fSpinForce = 3000.0f;
    float m_fLeadForce = 50000.0f;
    // The particle emitter, created by the first contact analysis or burst; owned.
    CBaseEmitter* m_pEmitter = nullptr;
    // Per stunt type 0..9: the group has performed it; with the stunt and slide counts, read by the
    // stunt achievements. All 0 after the group's reset.
    int m_abStuntFlags[kStuntTypeFlagCount] = {};
    int m_nStuntCount = 0;
    int m_nSlideCount = 0;

private:
    // The sums of this step's list taken before the group's update (null when none can be used).
    const TMotionSums* TakenStepMotion(std::uint32_t dwStep) const;
    void ApplyMotionSums(const TMotionSums& sums);
    // Written by PrepareCenterAndVelocity, taken (once) by UpdateCenterAndVelocityOfStep.
    TTakenMotion m_PreparedMotion;

    void StoreResetState(float fSceneTime);
    // Pieces of Release.
    void StopVoices();
    void ReturnFace();
    void ReleaseEmitter();
    // Lists and counts of a group that holds nothing (the records themselves are not touched).
    void ForgetMembers();
    // Pieces of RemoveBall: the joints that use the ball, then its own springs and elements.
    void DissolveJointsOf(const CBasicBall* pBall);
    void RemoveJointSpring(CBallSpring* pSpring);
    void RemoveJointElement(CBallAreaElement* pElement);
    void RemoveLinksOf(CBasicBall* pBall);
    // Pieces of SplitOff: the joints that go along with the piece or are dissolved, then the piece's
    // balls, springs and elements out of this group's lists.
    void HandOverJoints(CPowderGroup& piece, const DynArray<CPowderBall*>& members);
    void LeaveMembersOf(const CPowderGroup& piece);
    // Pieces of ProcessLosses: bombs lit (and powder balls without balls lost), due strikes (from the
    // clip during playback), and the lost pieces and the emptied group taken out of the scene.
    void IgniteDuePowders(CGameScene& scene, DynArray<CPowderBall*>& lost);
    void StrikeDuePowders(CGameScene& scene, int bAnyLoose);
    void PlayBackStrikes(CGameScene& scene, int bAnyLoose);
    // A strike that, when it ends the event, starts the camera's final shot.
    int StrikeWatched(CGameScene& scene, CPowderBall& powder, int bAnyLoose);
    int StrikeBomb(CGameScene& scene, CPowderBall& bomb);
    int StrikePiece(CGameScene& scene, CPowderBall& powder);
    // The group the struck powder ball bursts in: a piece split off, or this group when it has only
    // that one; null when no piece could be split off.
    CPowderGroup* TakeStruckPiece(CPowderBall& powder);
    int TakeOutLosses(CGameScene& scene, const DynArray<CPowderBall*>& lost);
    // The player lets go of the group and the scene removes it; 1.
    int LeaveScene(CGameScene& scene);
};
