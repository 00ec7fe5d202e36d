#pragma once

#include "coreengine/Templates/BlockPool.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/DrawnArea.h"
#include "powder/Physics/GroupPressure.h"
#include "powder/Scene/PlayerColors.h"
#include "powder/Scene/SceneCollisionRules.h"
#include "powder/Scene/ScenePhysicsHost.h"
#include "powder/Scene/SceneRoundState.h"
#include "powder/Scene/SceneUpdateSteps.h"
#include "powder/Scene/SceneXMLElements.h"

#include <cfloat>
#include <cstdint>

class CBackScreens;
class CBaseEffect;
class CBaseRenderTarget;
class CBasicBall;
class CConfettiRibbon;
class CCutOutMesh;
class CEventRecorder;
class CFloatingCamera;
class CGameHUD;
class CGameLevelData;
class CGameRound;
class CGraphicsLayer;
class CLevelIntro;
class CLineObject;
class CParticleSystem;
class CPhysicsStep;
class CPlayerController;
class CPowderPhysics;
class CRenderObject;
class CScoreBoard;
class CScoreCombo;
class CScoreMove;
class CStunt;
class CTempSprite;
class CTempSpriteList;
class CTextureHandle;
class CTutorialElement;
class GridHolder;
class IStuntFeed;
class ILevelEditorHook;

inline constexpr int kMaxPlayerControllers = 4;
inline constexpr int kColorTableSize = 16;
// Per-colour counts of the scene cover colour indices 0 to 4.
inline constexpr int kSceneColorCounts = 5;
inline constexpr int kDefaultSubsteps = 8;
inline constexpr float kBaseStepTime = 1.0f / 600.0f;
// Step length when no level description is set.
inline constexpr float kStepTimeWithoutLevel = 0.0015f;
inline constexpr float kGameFrameTime = 1.0f / 60.0f;
inline constexpr int kScratchPowderReserve = 256;

// The checkpoint copy of the scene's counters (restored when the player retries from a checkpoint).
struct TSceneCheckpoint
{
    int nPops2 = 0;
    int nScore = 0;
    int nStuntsPerformed = 0;
    int nFinishedCombos = 0;
    // Owned.
    CScoreCombo* pCombo = nullptr;
    int nCounterA = 0;
    int anChainTiers[4] = {};
};

// The level world: one object per loaded event, reached through gGlobalPointerToScene. It owns
// everything that lives as long as the level: the physics world and the record pools, the collision
// grid and lines, the layers and render objects, the camera, the particle system, the rounds, the
// combos, the player controllers, the HUD, the sprites, the clip recorder, and the counters, clocks
// and flags of play. Only one exists at a time.
//
// Other parts of the game read and write the members directly; the pools own the powder ball and
// group records and every list holds plain pointers.
class CGameScene : public ISAXCallback
{
public:
    // The empty world: no level loaded, game mode 30, 8 substeps of 1/600 s, level scale 1.
    CGameScene();
    // Releases the level, then everything the scene owns; gGlobalPointerToScene is null afterwards.
    ~CGameScene() override;
    CGameScene(const CGameScene&) = delete;
    CGameScene& operator=(const CGameScene&) = delete;

    // Reads the scene's elements of "GameSetup.XML", the level file, the colour files and
    // "LevelTargets.XML": GameSetup, GameScene, Colors and LLB; other elements are ignored.
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    // Parses a file of the scene's vocabulary through LoadGameFile. The values change only when the
    // whole file parsed; a missing or damaged file is logged and changes nothing. 1 on success.
    int ParseSceneFile(const char* pszPath);
    // The scene's fields its XML elements write; a copy of them, and taking a copy over.
    TSceneXMLFields XMLFields();
    TSceneXMLValues CaptureXMLValues() const;
    void CommitXMLValues(const TSceneXMLValues& values);

    // The level teardown: rounds, layers, lines, groups, combos, controllers, grid, render objects,
    // sprites and recorder go; the pools and the physics world's records return to one free run.
    void ReleaseLevel();

    // --- Level life
    // The current event of the game manager made playable: modes, pools, textures and targets,
    // setup, players, camera, layers, play area, grid, lines, rounds, clocks, colours, overlays.
    int LoadLevel();
    // The line objects, the map's scene lines and the rounds with their targets.
    void LoadSceneFromXML();
    // Parses the XML folder's file of that name with the scene as the reader.
    void ParseSetupFile(const String& name);
    // Pieces of LoadLevel.
    void LoadSharedLevelTextures();
    void CreateLevelRenderTargets();
    void CreatePlayerControllers();
    // The front layer with its normal and shadow maps; null without a front texture.
    CGraphicsLayer* CreateMainLayer();
    // The front texture with its mip levels, from the player's cache folder when it holds them (else
    // made and written there).
    void LoadFrontPicture(CGraphicsLayer& layer);
    void LoadMainLayerNormalMap(CGraphicsLayer& layer);
    // The shadow map of the front texture, made (and cached in the player's cache folder) when
    // missing or older than the front texture; its path. bMade tells whether this call made it.
    String PrepareShadowMap(bool& bMade);
    CGraphicsLayer* CreateBackLayer();
    void CreateDepthObject();
    void CreateLiquidObject();
    void CreateClipOnObject();
    void SetPlayAreaFromMainLayer();
    void ResetLevelClocks();
    // "Level.XML" in the player's folder: theme, level and the event's description file.
    void WriteLevelRecord();
    void LoadLines();
    void LoadLineObjects();
    // "Data/XML/GameSetup.XML"; the constants stay as they were when it cannot be read whole.
    void LoadGameSetup();
    // Player colours: defaults, then the colour file when a game is running, then their float and HSL
    // forms; every registered ball takes its powder ball's colour.
    void LoadColors();
    void LoadLevelTargets();
    void RestartLevel();
    // Edit mode on (non-zero) or off; the attached editor hears of it (the F12 key under --edit).
    void SetEditMode(int bOn);
    // Replays every round of the level from its start and writes a picture of each into the player's
    // folder (a developer's chord).
    void SaveRoundScreenshots();
    // Restarts the level when a restart was requested, the front end plays (state 14) and is not
    // paused: 1, else 0 (the request stays pending).
    int HandleRestartRequest();
    void CalculateLevelCRC();
    void CountRoundCreatures();
    void JoinTouchingLines();

    // --- Frame and step
    // The fixed-step update of one game update (1/60 s): clip housekeeping, clocks, round logic,
    // effects, the physics substeps, then everything that consumes this update's physics.
    void Update();
    // The bodies' part of Update alone, for runs without round logic and presentation (headless
    // tools, tests and benchmarks): BeginGameFrame, the substeps, EndGameFrame.
    void UpdatePhysicsFrame();
    // Tells the update listener (tests only) that Update reached the step.
    void NoteUpdateStep([[maybe_unused]] ESceneUpdateStep eStep)
    {
        if constexpr (kSceneUpdateStepsReported)
        {
            if (m_pUpdateListener)
                m_pUpdateListener->OnUpdateStep(eStep);
        }
    }
    // Before the substeps: clock, flip dip, the merge pass, ball list.
    void BeginGameFrame();
    // After the substeps: the bomb chains, every group's contact analysis, the powder balls' frame and
    // the loss bookkeeping (what PostStepUpdate does but the particle fill).
    void EndGameFrame();
    // Every active group looks at what its balls touched in this update's physics steps.
    void AnalyseGroupContacts();
    // Touching bodies join (the editor's variant while it runs).
    void RunMergePass();
    // Clock, flip dip and ball list only: the frame of physics runs without the groups' game rules.
    void BeginPhysicsFrame();
    // One physics step of m_fStepTime; with a group, only that group is stepped (editor settling).
    void StepPhysics(CPowderGroup* pGroup);
    // Once per frame: scene time, frame counts, slow motion, round-over and menu slow-down, and the
    // step lengths of the coming frame.
    void AdvanceClock();
    // Back to the start of the clock (level restart); bEndEffects also ends slow motion and any flip.
    void ResetClock(int bEndEffects);
    // The per-frame flip effect: timer, time dip, rumble, and the reversal at the flip point.
    void UpdateFlip();
    // The per-frame flip input: recorded or requested flips, pending requests, firing.
    void Flip();
    // One frame's flip requests (a press, a recorded flip) against the pending rule and the block.
    void HandleFlipInput(int bRequested, int bPlayed);
    // Scene seconds the physics of this frame covers.
    float GetStepTime() const;
    // 0 outside a flip and at its ends, 1 halfway.
    float GetFlipEffectStrength() const;
    // Real seconds since the player's first control input; 0 before there was one.
    float GetPlayTime() const;
    int IsPaused();
    int HasPauseHolder(void* pHolder) const;
    // Registers (bHold 1: the new index, -1 when already registered) or unregisters (1 when it was
    // registered, else 0) an object that holds the scene paused.
    int SetPauseHolder(void* pHolder, int bHold);
    // Starts a ramp, or changes the parameters of the running one (its frame counter keeps going).
    void SetSlowMotion(float fScale, unsigned nRampIn, unsigned nRampOut, unsigned nHold);
    void SetSlowMotionIfIdle(float fScale, unsigned nRampIn, unsigned nRampOut, unsigned nHold);
    // The running ramp goes straight to its ramp-out.
    void EndSlowMotionHold();
    // Round start or reset: countdown cues cleared, round end time unset.
    void ClearRoundEnd();
    // The after-update bookkeeping: group losses, recycling of removed powder balls, the particle
    // join and the removal of dead sprites.
    void PostStepUpdate();
    // One frame of the level: the masks, the glow, the height map, then the layers, the liquid and
    // the late overlays composed into the current target.
    void Render();
    // The passes before the composition.
    void RenderShadowPass();
    void RenderPaintPass();
    void RenderGlowPass();
    void RenderHeightPass();
    void RenderMainLayerPass();
    // The names the frame's description gives them.
    void RenderBWPass() { RenderShadowPass(); }
    void RenderLayers() { RenderMainLayerPass(); }
    void UpdateRoundTargetSprites() { UpdateTargetSprites(); }
    // The liquid's frame parameters, and the liquid: its own object over the height map on a level with
    // depth, else the particles drawn after the scene.
    void SetLiquidFrameParameters();
    void RenderLiquid();
    // The game manager's scene brightness clamped to 0..1.
    float GetClampedBrightness() const;
    void UpdateCamera();
    void UpdateTargetSprites();

    // --- Objects of the scene: powder balls
    // Registers a built body: 25 paint hits, centre, appended to m_Powders.
    void AddPowderBall(CPowderBall* pPowder);
    // Takes the body out of the pending detonations and m_Powders (swap removal), tells every active
    // group, and marks it removed; the record goes back to the pool in a later PostStepUpdate.
    void RemovePowderBall(CPowderBall* pPowder);
    // Registers a ball with the physics world and the collision grid.
    void AddBasicBall(CBasicBall* pBall);
    // Takes the ball out of the grid and the world's lists and returns its record to the ball pool.
    void RemoveBasicBall(CBasicBall* pBall);

    // --- Collision lines
    // Appends the line and registers its segments in the grid (cells near each segment only).
    void AddLineObject(CLineObject* pLine);
    // The first line, in list order, whose name matches without regard to case; null when none.
    CLineObject* FindLineObjectByName(const char* pszName) const;

    // --- Groups
    CPowderGroup* GetGroup(std::uint32_t nIndex) const { return m_Groups[static_cast<int>(nIndex)]; }
    int IsControllableGroup(const CPowderGroup* pGroup) const;
    // Coin pickups first (the last one in the active list first of all), then the idle Drobbles in list
    // order; starts game timer 35.
    void RebuildControllableGroups();
    // Returns the removed groups' records to the group pool.
    void FlushRemovedGroups();
    // Among the groups other than pExcluded that hold a bomb or a coin, the one whose centre is nearest
    // (first in list order on a tie); null when none.
    CPowderGroup* FindNearestGroup(const D3DXVECTOR2& vPos, const CPowderGroup* pExcluded) const;
    // The first group with the override colour; null when none.
    CPowderGroup* FindMarkedGroup() const;
    int IsGroupControlled(const CPowderGroup* pGroup) const;
    CPlayerController* FindControllerOfGroup(const CPowderGroup* pGroup) const;
    // 1 when no group is waiting to enter and none is in its entry flight.
    int IsIdle() const;
    int HasAtMostOneBomb() const;
    int HasNoUnlitBombs() const;
    // Appends the group, numbers it and resets the pressure matrix.
    void AddPowderGroup(CPowderGroup* pGroup);
    // Takes the group out of play, tells everyone, parks it on m_RemovedGroups and releases it.
    void RemovePowderGroup(CPowderGroup* pGroup);
    // Removes every active group, then flushes the removed ones.
    void RemoveAllPowderGroups();
    // Writes each group's list position into it and sizes the pressure matrix to n x n: zeroed with
    // bReset, else halved.
    void UpdateGroupPressure(int bReset);
    // A group record of the group pool made from the one powder ball (not yet in the scene's lists);
    // null without a powder ball or when the pool is used up.
    CPowderGroup* CreateGroup(CPowderBall* pPowder);
    void ClearRoundGroups(bool bBreakApart, bool bKeepRoundProgress);
    int AwardLeftoverGroups(bool bNow);
    void FlagLeftovers();

    // --- Other lookups and effects
    // "FrontLayerCorner" (the main layer's centre less its half size) and "FrontLayerSize" (twice
    // the half size) on the effect; nothing without a main layer.
    void SetFrontLayerParameters(CBaseEffect* pEffect) const;
    // m_Layers[1]; null while the scene has fewer than two layers.
    CGraphicsLayer* GetMainLayer() const
    {
        return !m_bNoMainLayer && m_Layers.GetSize() >= 2 ? m_Layers[1] : nullptr;
    }
    CScoreCombo* GetStuntTracker() const { return m_pStuntTracker; }
    // The running combo's display size (1.0 without a tracker); sounds rise in pitch with it.
    float GetComboDisplaySize() const;
    // The pending chain detonations, made when the first bomb is lit.
    BombDetonationList& GetBombDetonations();
    void RequestRestart() { m_bRestartRequest = 1; }
    // Device lost or focus gone: the particle system and the faces let go of their device resources.
    void PauseEffects();
    // ... and take them back; the render targets are cleared on the next frame.
    void ResumeEffects();
    // Mode switch: new camera drift, kind-1 sprites gone, level intro cut short, and the score, text,
    // glow and sparkle particles dropped.
    void ClearTransientEffects();

    // --- Scoring
    // The one way points reach the score: points x the combo multiplier, optionally shown as a
    // floating number at the position.
    void AddScore(int nPoints, bool bShow, const D3DXVECTOR2* pPosition, float fScale, std::uint32_t dwColor);
    // The current combo tracker's multiplier (the combo count in Combo Rush), 1 without a tracker.
    int GetScoreMultiplier() const;
    void AddStuntEvent(const CStunt& stunt);
    void AddScoreMove(CScoreMove& move);
    void ShowMode40TargetMarker();
    // Pressure-matrix and contact passes of the physics step.
    int CollideBalls(std::uint32_t nFirst, std::uint32_t nEnd, DynArray<CBasicBall*>* pBalls);
    // The Helpful Nudge rule, once per physics step after the integration: a bomb group the first
    // player's group presses and shoves far enough scores a nudge stunt, once per contact.
    void DetectNudges();
    // Pro Qualification: every bomb ball a Drobble ball overlaps goes off at once (not in edit mode, nor
    // while the player's group is in its state after a spent action).
    void DetonateTouchedBombs();
    // Combo Rush: a Drobble whose colour has no bombs left takes the colour with most bombs per Drobble.
    void RecolourDrobbles();
    void MergeTouchingGroups();
    void MergeTouchingGroupsInEditor();

    // --- Rounds and rules
    // The event's end, once per attempt: leftovers paid, the combo retired, the trophies told, the
    // stars judged and shown; a second call only clears the round-fail time.
    void EndRound();
    // The counters, the finished-combo count, a copy of the combo and the trophies' state as a round is
    // passed; a restore goes back to them when the next round is retried.
    void SaveCheckpoint();
    void RestoreCheckpoint();
    int AreRoundTargetsMet();
    int UpdateRoundTargets();
    int IsPositionFree(const D3DXVECTOR2& vPos, float fRadius) const;
    // Some collision segment lies closer than fRadius to the point.
    int HasSegmentWithin(const D3DXVECTOR2& vPos, float fRadius) const;
    // The point lies in the play area, edges included (whichever way round the edges were given).
    int IsInPlayArea(const D3DXVECTOR2& vPoint) const;
    std::uint32_t CountStunts(int nStuntType) const;
    std::uint32_t CountRoundDrobbles() const;
    std::uint32_t CountActiveDrobbles() const;
    std::uint32_t GetBonusDrobbleCount() const { return m_nBonusDrobbles; }
    int IsSharedClipPlayback() const { return m_bSharedClip && m_bPlaying && m_pRecorder ? 1 : 0; }

    // --- Clips
    // A recording of the whole level begins: clocks and counters of an attempt back to their start,
    // then StartRoundRecording.
    void StartFullRecording();
    // The same start, then the clip the game manager holds cued plays (StartClipPlayback).
    void StartFullPlayback();
    // Plays the cued clip in full-level clip mode, else the current round's how-to clip, from the state
    // its recording began in (random generator, slow motion, flip, clocks, line phases). A clip without
    // events is recorded live instead; without a current round outside full-level mode nothing happens.
    void StartClipPlayback();
    // A fresh recorder records the opening events of an attempt: identity, random state, slow motion,
    // clock and line phases.
    void StartRoundRecording();
    // A full-level recording from the attempt's start: clock effects off, group numbers and the
    // per-attempt counters from 0, then the recorder with its opening events.
    void BeginFullRecording();
    // The selected event is marked completed in the player's profile.
    static bool IsCurrentEventCompleted();
    bool FirstRoundHasHowToClip() const;
    // The round that starts next plays its how-to clip (a round's clip, not the whole level's).
    void OfferHowToClip();
    // The clip of the attempt a level load begins, and the hints it gives again.
    void StartFirstAttemptClip();
    void ClearLevelHintFlags();
    // The scene's part of a round start that starts no recording or playback: the round clip timers,
    // the profile's progress, and (outside shared clips) the clip state back to none.
    void BeginRoundRun();
    // Ends the clip that records or plays: the same, whatever the shared-clip flag, and the current
    // round resets.
    void EndClip();

    // --- Pieces of the bookkeeping above, usable on their own
    // Every group's loss bookkeeping (not in edit mode); a group that leaves is examined again.
    void ProcessGroupLosses();
    // The same in every mode (the end of a round's groups).
    void ProcessAllGroupLosses();

    // --- Pieces of the update and the physics step
    int IsClipPlayback() const { return m_bPlaying && m_pRecorder ? 1 : 0; }
    // Play the player sees happen now: no clip records or plays, or the clip has handed play back.
    int IsLivePlay() const { return (!m_bRecording && !m_bPlaying) || m_bLiveDuringClip ? 1 : 0; }
    float GetBaseStepTime() const;
    float GetGameFrameTime() const;
    float AdvanceSlowMotion();
    void UpdateMenuSlowDown(float fFrameTime);
    int TakeRecordedFlip();
    void ShowFlipPrompt();
    int AnyControllerRequestsFlip() const;
    int IsFlipBlocked() const;
    void FireFlip();
    void SetFlipRumble(float k);
    void ApplyFlipPoint();
    void RecordUTurnStunt();
    void UpdateClipHousekeeping();
    void NoteFirstControl();
    void UpdateRoundLogic();
    void UpdateTrophies();
    void UpdateConfettiCannons();
    void RememberGroupCentres();
    void UpdateRibbons();
    void StepBillboards();
    void CollideLiquidWithBalls(int bEditor);
    void RetintLastDrobble();
    // The all-balls list from the world's ball pool, in pool order; once per update.
    void RebuildBallList();
    void RunPhysicsSubsteps();
    // The confetti job started this update goes to the worker pool as the physics begins. In play the
    // physics holds the stage region by then, which has just woken every sleeping worker: the hand-over
    // costs the game thread no wake-up of its own, and a worker runs the job in the gaps between the
    // physics stages or as soon as the region closes.
    void HandConfettiJobToPool();
    void ClearBurstParticleCounts();
    void UpdateAfterPhysics();
    // The score boards, overlays, camera and HUD after the physics' consumers.
    void UpdatePresentation();
    // Restores the floating-point control mode between the update's stages.
    void RestoreFloatingPointMode();
    void UpdateGroupFaces();
    void CollectParticleStatistics();
    void UpdateOverlays();
    void UpdateHUD();
    void OfferRecordedStunts();
    void ShowFloatingScore(int nAmount, const D3DXVECTOR2& vPosition, float fScale, std::uint32_t dwColor);
    void DrawFloatingDigits(const String& text, const D3DXVECTOR2& vPosition, float fScale,
                            std::uint32_t dwColor);
    void PopLeadingPickups();
    void SettleLeftoverGroup(CPowderGroup& group, int nIndex, bool bNow);
    void PayLeftoverGroup(CPowderGroup& group, int nIndex, bool bNow);
    void FlagLiquidParticles();
    void EndEveryGroup(bool bBreakApart, bool bKeepPickups);
    // Returns to the pool the removed powder balls that are unlisted and free of stuck confetti.
    void RecycleRemovedPowders();
    // Set every player colour to its default.
    void SetDefaultPlayerColors();
    // Parses the colour file of the event (or the colour-blind palette) when a game is running.
    void ParseColorFile();
    // Float and HSL forms of the player colours.
    void ComputePlayerColorForms();
    // The palette colour of a colour index; the first player colour for an index outside them.
    std::uint32_t GetPlayerColor(int nColorIndex) const;
    // Every registered ball takes its powder ball's palette colour.
    void RecolorBalls();
    // Drops the scene's reference of every level texture.
    void ReleaseLevelTextures();
    // Every record of the scene's pools and of the physics world's pools back to one free run, with
    // the lists that pointed at them emptied.
    void ReturnAllRecords();

    // --- Round contents and recorder
    // Bomb powders, coin pickups and attachments whose first powder is not a bomb, over all rounds.
    std::uint32_t m_nRoundBombs = 0;
    std::uint32_t m_nLevelCoins = 0;
    std::uint32_t m_nRoundAttachments = 0;
    // The number the next added group receives.
    std::uint32_t m_dwNextGroupNumber = 0;
    CEventRecorder* m_pRecorder = nullptr;
    CGameHUD* m_pHUD = nullptr;
    CLevelIntro* m_pLevelIntro = nullptr;
    CBackScreens* m_pBackScreens = nullptr;
    int m_bRestartRequest = 0;
    int m_bPlaybackRequest = 0;
    // A watched clip could not be played on (its replay drifted from the recording, or it held
    // nothing to play): the screen the player returns to says so, then clears it.
    int m_bPlaybackFailed = 0;
    int m_bRoundClipPending = 0;
    int m_bRecording = 0;
    int m_bPlaying = 0;
    // A clip is recorded or played, yet what happens is live play (camera effects run as in a game).
    int m_bLiveDuringClip = 0;
    // 0 how-to, 1 cinematic: the recorder's cinematic argument.
    int m_nClipKind = 0;
    int m_bClipsAllowed = 0;
    // The recording or playback covers the whole level (shared clips).
    int m_bSharedClip = 0;
    int m_bSnapshotRequest = 0;
    int m_bRecordRequest = 0;
    // Incremented at the start of every physics step; the clip step is the difference to the base.
    std::uint32_t m_dwStepCounter = 0;
    std::uint32_t m_dwClipBase = 0;

    // --- Constants of "GameSetup.XML": their defaults until a level's files say otherwise.
    TGameSetup m_Setup;

    // --- Combos and scores
    // The current combo tracker; owned, null until first used.
    CScoreCombo* m_pStuntTracker = nullptr;
    // When set, stunts and score moves go here and the tracker is left alone (not owned).
    IStuntFeed* m_pStuntFeed = nullptr;
    // Trackers of the combos ended in this attempt, oldest first; owned.
    DynArray<CScoreCombo*> m_FinishedCombos;
    float m_fComboEndTime = FLT_MAX;
    float m_fLevelScale = 1.0f;
    float m_fExtraZoom = 0.0f;
    int m_nCounterA = 0;
    int m_nPops = 0;
    // Stunts performed in the level.
    int m_nStuntsPerformed = 0;
    // Rounds retried in this attempt (the round flow counts them; the trophies read them).
    int m_nRetryCount = 0;
    TSceneCheckpoint m_Checkpoint;
    // Detonations per chain tier: big, giant, huge, mammoth.
    int m_anChainTiers[4] = {};
    int m_nPops2 = 0;
    // Only AddScore adds to it.
    int m_nScore = 0;
    // Reset whenever recording or a round starts; the first is the boards' star count.
    int m_anAttemptCounters[4] = {};
    int m_bFirstCombo = 0;
    // Drobble groups popped for the end-of-round bonus.
    std::uint32_t m_nBonusDrobbles = 0;
    // Written by the groups' loss bookkeeping; the second is the mode-40 target index.
    int m_nCollectedPickups = 0;
    int m_nCollectedPickups2 = 0;
    // Where the last collected pickup popped.
    D3DXVECTOR2 m_vPopPoint;

    // --- Presentation objects
    CScoreBoard* m_pScoreBoard = nullptr;
    CTempSpriteList* m_pSprites = nullptr;
    // Emitters of the text particles and of the pop confetti.
    CBaseEmitter m_TextEmitter;
    CBaseEmitter m_PopEmitter;
    // The current event's description; not owned.
    CGameLevelData* m_pLevelData = nullptr;

    // --- Editor, pause and time of play
    int m_bEditorPlaying = 0;
    int m_bControllerHold = 0;
    // The built-in editor runs: the physics steps only on its request.
    int m_bEditMode = 0;
    // The built-in editor while it is attached; not owned.
    ILevelEditorHook* m_pEditorHook = nullptr;
    // Hears the steps of Update as they run (tests); not owned, null in the game.
    ISceneUpdateListener* m_pUpdateListener = nullptr;
    // The collision pass and the nudge detection run in every step; switched off only by runs that
    // measure or test the rest of the step without contacts.
    int m_bContactPasses = 1;
    int m_bPausedCache = 0;
    // Objects holding the scene paused (pause menu, clip-playback overlay).
    DynArray<void*> m_PauseHolders;
    // The in-game menu's opening blend.
    int m_bMenuSlow = 0;
    float m_fMenuSlowLevel = -FLT_MAX;
    int m_bSingleStep = 0;
    // While the editor is active, any ball contact binds the ball to the line.
    int m_bStickyPlacement = 0;
    int m_nRoundBusy = 0;
    // Clear the scene's render targets on the next frame.
    int m_bClearTargets = 1;
    // Set when the level was loaded without a front texture: no layer is the main layer.
    int m_bNoMainLayer = 0;
    // Forces the black-and-white and paint passes while a menu shows its background frame.
    int m_bRefreshMasks = 1;
    int m_bRoundInPlay = 0;
    int m_bRoundFailed = 0;
    int m_bSkipPressed = 0;
    int m_bFailCueShown = 0;
    int m_abHintShown[2] = {};
    int m_bTrainingHintPending = 0;
    float m_fSettleCountdown = FLT_MAX;
    int m_nPopsThisFrame = 0;
    int m_nBigPopsThisFrame = 0;
    int m_nLeftoverCount = 0;
    int m_nBurstParticles = 0;
    int m_anBurstParticles[kSceneColorCounts] = {};
    // Round-end census by colour index, recounted every logic tick: a coin is present; powder balls
    // that are neither bombs nor coins; bombs; bombs not yet lit.
    int m_bPickupPresent = 0;
    std::uint32_t m_anColorDrobbles[kSceneColorCounts] = {};
    std::uint32_t m_anColorBombs[kSceneColorCounts] = {};
    std::uint32_t m_anColorUnlitBombs[kSceneColorCounts] = {};
    // The player controller adds 1 when a charge is cancelled or a press not taken; 0 on a launch.
    int m_nFailedLaunches = 0;
    int m_bRoundOver = 0;
    // Real time since load at which the event ended; FLT_MAX while it runs.
    float m_fEventEndTime = FLT_MAX;
    int m_bRoundEndAcknowledged = 0;
    // The round's how-to clip is to be shown (or is showing).
    int m_bHowToClip = 0;
    // The how-to offer of the current round is on screen; a lock word keeps it there.
    int m_bHowToOfferShown = 0;
    int m_bHowToOfferLocked = 0;
    // Diz Eduvor Oruzivoz: the Air Strike time limit ran out.
    int m_bTimeOver = 0;
    // Any powder ball that is a lit bomb, and any bomb at all, in this tick's census.
    int m_bBombTriggered = 0;
    int m_bBombsExist = 0;
    D3DXVECTOR4 m_vScaleColor;

    // --- Level graphics
    CTextureHandle* m_pBombClipOnBank = nullptr;
    CTextureHandle* m_pDropHeightMap = nullptr;
    CTextureHandle* m_pSemiHardBall = nullptr;
    CTextureHandle* m_pBallTexture = nullptr;
    CTextureHandle* m_pStreaks = nullptr;
    CTextureHandle* m_pJellySpriteAlpha = nullptr;
    CTextureHandle* m_pJellySpriteAlphaBombs = nullptr;
    CTextureHandle* m_pBWSpot = nullptr;
    CTextureHandle* m_pNormalMap = nullptr;
    // The normal map's one texel (0..1 per channel, w 1) when all its texels are that one, which the
    // main layer then takes as a constant rather than reading the map; all 0 for a map that varies.
    D3DXVECTOR4 m_vFlatNormal = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    CTextureHandle* m_pSparkle = nullptr;
    CBaseRenderTarget* m_pHeightTarget = nullptr;
    // Where the height passes drew since the height target's last clear: the next clears only that.
    CDrawnArea m_HeightDrawn;
    // Half the back buffer; its texture is bound as "BWTexture".
    CBaseRenderTarget* m_pShadowTarget = nullptr;
    CBaseRenderTarget* m_pPaintTarget = nullptr;
    CTextureHandle* m_pShadowTexture = nullptr;
    // Drawn instead of the layers from [1] on when present; one of m_Layers.
    CGraphicsLayer* m_pFrontLayer = nullptr;
    D3DXVECTOR4 m_vBackScale;
    D3DXVECTOR4 m_vLayerScale;
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProj;
    // Identity at construction and after every render.
    D3DXMATRIX m_matWorld;
    D3DXMATRIX m_matViewProj;
    CFloatingCamera* m_pCamera = nullptr;
    // Pending chain detonations; owned with their records.
    BombDetonationList* m_pBombGroups = nullptr;
    CRenderObject* m_pLiquidObject = nullptr;
    CRenderObject* m_pClipOnObject = nullptr;
    // Owned by the sprite list.
    CTempSprite* m_pLevelCompleteSprite = nullptr;
    String m_MapName;
    String m_FrontTexture;
    String m_BackTexture;
    // The event type, one of enGameMode once a level is loaded.
    int m_nGameMode = 30;
    // Play area; bottom is the edge with the smaller y (level units are y-up).
    float m_fLeft = 0.0f;
    float m_fTop = 576.0f;
    float m_fRight = 1024.0f;
    float m_fBottom = 0.0f;
    D3DXVECTOR2 m_vComboDisplayPos;

    // --- Physics and world
    CPowderPhysics* m_pPhysics = nullptr;
    GridHolder* m_pGrid = nullptr;
    CParticleSystem* m_pParticles = nullptr;
    std::uint32_t m_nControllers = 0;
    CPlayerController* m_apControllers[kMaxPlayerControllers] = {};
    CBlockPool<CPowderBall> m_PowderPool;
    CBlockPool<CPowderGroup> m_GroupPool;
    // Work lists of the group bookkeeping; [0] is the lost-powder scratch list.
    DynArray<CPowderBall*> m_PowderWorkLists[3];
    // Every ball of the physics world in pool order, rebuilt before the physics substeps.
    DynArray<CBasicBall*> m_Balls;
    // The powder balls in play.
    DynArray<CPowderBall*> m_Powders;
    // The collision lines in load order; owned.
    DynArray<CLineObject*> m_LineObjects;
    // [0] background, [1] main layer, further layers after them; owned.
    DynArray<CGraphicsLayer*> m_Layers;
    // Scratch list of powder balls going back to the pool.
    DynArray<CPowderBall*> m_FreePowders;
    CCutOutMesh* m_pCutOutMesh = nullptr;
    DynArray<CConfettiRibbon*> m_Ribbons;
    CRenderObject* m_pDepthObject = nullptr;
    // Entry [a x n + b]: penetration force group a took from group b in recent substeps.
    CGroupPressure m_GroupPressure;
    int m_abLetterboxSides[2] = {};
    // Not owned separately: one of m_Rounds.
    CGameRound* m_pCurrentRound = nullptr;
    DynArray<CGameRound*> m_Rounds;
    int m_nCurrentRound = 0;
    DynArray<CTutorialElement*> m_TutorialElements;
    int m_abCountdownCues[4] = {};
    // Scene time at which the current round settled (passed or failed); FLT_MAX while it runs.
    float m_fRoundFailTime = FLT_MAX;
    float m_fRoundTime = -1.0f;
    // Scene time from which the round-target icons appear.
    float m_fTargetShowTime = -1.0f;

    // --- Clocks
    int m_nSubsteps = kDefaultSubsteps;
    float m_fStepTime = kBaseStepTime;
    // The substep's share of a game frame, slowed with the time scale.
    float m_fFrameStep = kGameFrameTime / kDefaultSubsteps;
    float m_fFrameTime = 0.0f;
    float m_fSceneTime = 0.0f;
    std::uint32_t m_nFrameCount = 0;
    float m_fRealTime = 0.0f;
    // Impact sounds of the groups playing now (at most five), and whether an impact or rolling sound
    // started in this frame (at most one per frame); the clock clears the flag.
    int m_nImpactSounds = 0;
    int m_bImpactThisFrame = 0;
    // A pickup pop sound played in this frame (at most one per frame); the clock clears it.
    int m_bCoinSoundThisFrame = 0;
    float m_fFirstControlTime = FLT_MAX;
    float m_fAirStrikeResult = FLT_MAX;
    float m_fAirStrikeTimeLimit = 0.0f;
    float m_fCountdown = 0.0f;
    float m_fFlipTimer = 0.0f;
    float m_fFlipDuration = 0.75f;
    // Motor speeds (left, right) the flip asks of the active pad this frame; 0 and 0 while no flip
    // runs, which stops the pads. The input layer sends them when vibration is on and a pad is the
    // active input.
    std::uint16_t m_awFlipRumble[2] = {};
    int m_nFlipCount = 0;
    int m_nFlipPending = 0;
    int m_bSlowMotion = 0;
    int m_bSlowHolding = 0;
    unsigned m_nSlowRampIn = 0;
    unsigned m_nSlowRampOut = 0;
    unsigned m_nSlowHold = 0;
    float m_fSlowScale = 1.0f;
    float m_fTimeScale = 1.0f;
    unsigned m_nSlowFrame = 0;
    float m_fSlowValue = -FLT_MAX;
    // Palette: the player colours as packed ARGB (entries 4 to 15 unused, 0), their float forms and
    // hue (degrees), saturation and lightness.
    std::uint32_t m_Palette[kColorTableSize] = {};
    float m_afPaletteARGB[kPlayerColorCount][4] = {};
    float m_afPaletteHSL[kPlayerColorCount][3] = {};

    // --- Group lists
    // The active groups, in order of addition.
    DynArray<CPowderGroup*> m_Groups;
    // Groups the player may pick, rebuilt every logic tick.
    DynArray<CPowderGroup*> m_ControllableGroups;
    // The current round is the level's last (set by the rebuild).
    int m_bLastRound = 0;
    // Taken out of play and released, waiting to return to the group pool.
    DynArray<CPowderGroup*> m_RemovedGroups;
    // The current round still has groups waiting to enter.
    int m_bGroupsPending = 0;
    // What the round start reads and sets besides the fields above.
    TSceneRoundState m_RoundState;

    // What the physics world asks of the scene, and the scene's rules inside a physics step.
    CScenePhysicsHost m_PhysicsHost{*this};
    // The game's rules of the collision pass.
    CSceneCollisionRules m_CollisionRules{*this};
    // The physics step of the world, with its collision pass; made with the physics world.
    CPhysicsStep* m_pPhysicsStep = nullptr;
};

// The scene that exists now; null before the first scene and after the last one is destroyed.
extern CGameScene* gGlobalPointerToScene;
// Frames of the current scene, counted by its clock; 0 when a scene is made or restarted.
extern std::uint32_t gSceneFrameCounter;
