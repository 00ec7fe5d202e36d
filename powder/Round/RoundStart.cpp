// The start and reset of a round's run: run state, targets and tutorial elements back to their start,
// the scene's clip branch, the groups of an editor or replay run spawned at once, and the round's
// announcement.

#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/win32/InputScript.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundEndFlags.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>

namespace
{
constexpr int kRecorderAllSpawned = 15;
constexpr int kAnnouncementSpriteKind = 1;
constexpr float kClipSize = 0.3f;
constexpr float kDigitSize = 0.2f;
constexpr float kSelectionDelay = 0.1f;
constexpr int kUnsetColorID = -1;
// Level-intro cues and sounds of the announcement.
constexpr int kCueTryAgain = 31;
constexpr int kCueFinalRound = 34;
constexpr int kSoundFinalAnnouncer = 103;
constexpr int kSoundFinalRound = 128;
constexpr int kSoundRoundAnnouncer = 102;
constexpr float kRoundAnnouncerVolume = 0.8f;
constexpr int kSoundRoundsLeft = 129;
// Where the digits of the rounds-left clip go, from the clip's centre.
constexpr float kOneDigitX = -380.0f;
constexpr float kOneDigitY = -9.0f;
constexpr float kTensDigitX = -415.0f;
constexpr float kTwoDigitsY = -5.0f;

// The rounds-left clip is offset to the right by the length of its text in each language.
float RoundsLeftOffset()
{
    switch (GetLocalizedStringsBank().GetLanguage())
    {
    case 1:
        return 120.0f;
    case 2:
        return 100.0f;
    case 3:
        return 50.0f;
    case 4:
        return 80.0f;
    case 5:
        return 180.0f;
    default:
        return 160.0f;
    }
}

// Does nothing without services. Callers pass digit 0 for the clips that show no number.
void ShowClip(ERoundClip eClip, int nDigit, const D3DXVECTOR2& vPos, float fSize)
{
    if (IRoundServices* pServices = GetRoundServices())
    {
        TRoundClipSprite sprite;
        sprite.eClip = eClip;
        sprite.nDigit = nDigit;
        sprite.vPos = vPos;
        sprite.fSize = fSize;
        pServices->ShowRoundClip(sprite);
    }
}

bool HasAnnouncer()
{
    IRoundServices* pServices = GetRoundServices();
    return pServices && pServices->HasAnnouncer();
}

void PlayIntroCue(const CGameScene& scene, int nCue)
{
    if (scene.m_pLevelIntro)
        scene.m_pLevelIntro->PlaySoundCue(nCue);
}

bool IsAnnouncedGameMode(int nGameMode)
{
    return nGameMode == GAME_MODE_COMBO_RUSH || nGameMode == GAME_MODE_FREESTYLE;
}

void EndAnnouncementSprites(const CGameScene& scene)
{
    if (scene.m_pSprites)
        scene.m_pSprites->KillKind(kAnnouncementSpriteKind);
}

void ClearAttemptCounters(CGameScene& scene)
{
    for (int& nCounter : scene.m_anAttemptCounters)
        nCounter = 0;
}

// The number of rounds still to play, written beside the rounds-left clip.
void ShowRoundsLeft(int nRoundsLeft, const D3DXVECTOR2& vCentre)
{
    // Digits are placed from the shifted clip, not from the screen centre, so they follow it in
    // each language. With the default offset of 160 and a centre at x = 0, the clip sits at 160
    // and a single digit at 160 - 380 = -220.
    const D3DXVECTOR2 vClip(vCentre.x + RoundsLeftOffset(), vCentre.y);
    ShowClip(ROUND_CLIP_ROUNDS_LEFT, 0, vClip, kClipSize);
    if (nRoundsLeft < 10)
    {
        ShowClip(ROUND_CLIP_COMBO_DIGIT, nRoundsLeft, vClip + D3DXVECTOR2(kOneDigitX, kOneDigitY),
                 kDigitSize);
        return;
    }
    // For 12 rounds left, the quotient 1 goes to the left at -415 and the remainder 2 to the right
    // at -380, each through its own digit clip.
    ShowClip(ROUND_CLIP_COMBO_DIGIT, nRoundsLeft / 10, vClip + D3DXVECTOR2(kTensDigitX, kTwoDigitsY),
             kDigitSize);
    ShowClip(ROUND_CLIP_STUNT_DIGIT, nRoundsLeft % 10, vClip + D3DXVECTOR2(kOneDigitX, kTwoDigitsY),
             kDigitSize);
}

// The loop stops at the smaller of the scene's count and the array's capacity, and skips empty
// slots. The two flags let a restart reset the moves early and the colours later, with the entry
// schedule.
void ResetControllers(CGameScene& scene, bool bMoves, bool bColors)
{
    for (std::uint32_t i = 0; i < scene.m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        CPlayerController* pController = scene.m_apControllers[i];
        if (!pController)
            continue;
        if (bMoves)
            pController->ResetRoundMoves();
        if (bColors)
            pController->m_nLastColorID = kUnsetColorID;
    }
}

// Drops the old entries first, then nulls each slot explicitly, so no pointer from the previous
// run survives. Only pointers are dropped here; the bodies they named are not freed.
template <typename T> void FillWithNull(DynArray<T*>& list, int nCount)
{
    list.Resize(0);
    list.Resize(nCount);
    for (T*& p : list)
        p = nullptr;
}
} // namespace

namespace
{
// The steps that Start and Reset share.
class CRoundRestart
{
public:
    // Holds only references, so the result of each step lives in the round and the scene.
    // CopyRoundEndFlags has to come before ClearRunCounters, which zeroes the flags it reads.
    CRoundRestart(CGameRound& round, CGameScene& scene) : m_Round(round), m_Scene(scene) {}

    void ResetSceneForRound()
    {
        if (m_Scene.m_pCamera)
            m_Scene.m_pCamera->ResetForRound();
        if (IRoundServices* pServices = GetRoundServices())
            pServices->SetHintFlag(0);
        ResetControllers(m_Scene, true, false);
    }

    // Carries the outcome of the run just ended over into the start conditions of the next one,
    // where StartClipOrRun and Announce read it to tell a retry from a fresh start.
    void CopyRoundEndFlags()
    {
        int* abEnd = m_Scene.m_RoundState.m_abEndFlags;
        int* abStart = m_Round.m_abStartConditions;
        abStart[kStartRoundOver] = m_Scene.m_bRoundOver;
        abStart[kStartFlag3] = abEnd[kEndTargetsMissed];
        abStart[kStartFlag4] = abEnd[kEndPickupsLeft];
        abStart[kStartFlag5] = abEnd[kEndFlag5];
        const bool bAnyResult =
            abEnd[kEndFlag2] || abEnd[kEndTargetsMissed] || abEnd[kEndPickupsLeft] || abEnd[kEndFlag5];
        // Set only when the round was over and none of the four result flags was up. A round over
        // with kEndPickupsLeft set gives 0.
        abStart[kStartCombined] = m_Scene.m_bRoundOver && !bAnyResult ? 1 : 0;
        // Cleared here, after its use above, because ClearRunCounters resets the other three
        // result flags but not this one.
        abEnd[kEndFlag2] = 0;
        // Forced after the combined condition was worked out, so that one still reflects the real
        // m_bRoundOver. In this mode the forced value keeps StartClipOrRun from clearing the
        // attempt counters, and Announce excludes the mode from its try-again branch.
        if (m_Scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
            abStart[kStartRoundOver] = 1;
    }

    // The kind field decides which cast is valid, so a kind listed here must belong to an object
    // of the matching class. Elements of other kinds are left as they are.
    void ResetTutorialElements()
    {
        for (CTutorialElement* pElement : m_Round.m_TutorialElements)
        {
            const int nKind = pElement->m_nKind;
            if (nKind == kTutorialTalkBubble || nKind == kTutorialSequencedTalkBubble ||
                nKind == kTutorialTipTalkBubble)
                static_cast<CTalkBubble*>(pElement)->Reset();
            else if (nKind == kTutorialEnforcer)
                static_cast<CTutorialEnforcer*>(pElement)->m_bTriggered = 0;
        }
        m_Round.m_nNextSequenceId = 0;
    }

    void ClearRunCounters()
    {
        m_Round.m_bComboPending = 0;
        m_Round.m_nStuntCount = 0;
        // The largest float stands for no fail time: no ordinary scene time can exceed it.
        m_Scene.m_fRoundFailTime = FLT_MAX;
        m_Scene.m_bRoundOver = 0;
        int* abEnd = m_Scene.m_RoundState.m_abEndFlags;
        abEnd[kEndTargetsMissed] = 0;
        abEnd[kEndPickupsLeft] = 0;
        abEnd[kEndFlag5] = 0;
    }

    void ResetEntrySchedule()
    {
        m_Round.m_RespawnPoints.RemoveAll();
        m_Round.m_RespawnDistances.RemoveAll();
        m_Round.m_RespawnGroups.RemoveAll();
        m_Scene.m_fTargetShowTime = m_Scene.m_fSceneTime;
        m_Scene.m_RoundState.m_fDisplayTimeBase = 0.0f;
        for (int& nSlot : m_Round.m_anSpawnSlots)
            nSlot = -1;
        m_Round.m_bStartCleared = 0;
        gGameTimers[kTimerControllerSelection].Start(kSelectionDelay, 1);
        ResetControllers(m_Scene, false, true);
    }

    // Hides the targets' sprites as well as restarting them; when everything is spawned at once,
    // Start shows them again afterwards.
    void RestartTargets()
    {
        for (CRoundTarget& target : m_Round.m_Targets)
        {
            target.HideSprite();
            target.OnRestart();
        }
    }

    // Sizes the lists for the whole round up front, so a round-wide number can be used directly as
    // an index. Powders with 3, 5 and 2 balls give 10 ball slots, and a slot stays null until its
    // body is spawned.
    void EmptySpawnedLists()
    {
        int nBalls = 0;
        for (const PowderLoadInfo& powder : m_Round.m_Powders)
            nBalls += powder.m_nBallCount;
        FillWithNull(m_Round.m_SpawnedBalls, nBalls);
        FillWithNull(m_Round.m_SpawnedPowders, m_Round.m_Powders.GetSize());
        FillWithNull(m_Round.m_SpawnedGroups, m_Round.m_Groups.GetSize());
    }

    void ClearEntryTimes()
    {
        m_Round.m_fEntryDelay = 0.0f;
        m_Round.m_fLastEntryTime = 0.0f;
    }

    // Gives 0 when there is no billboard manager. Start passes the result on to its caller.
    static int NextQueuedBillboard()
    {
        CBillboardManager* pBillboards = GetBillboardManagerIfExists();
        return pBillboards ? pBillboards->NextQueuedBillboard() : 0;
    }

private:
    CGameRound& m_Round;
    CGameScene& m_Scene;
};

// The scene's clip branch of a round start: a requested recording or playback begins, otherwise the
// ordinary run.
void StartClipOrRun(CGameRound& round, CGameScene& scene)
{
    // Relies on CopyRoundEndFlags having run for this start; otherwise it would read the condition
    // of an earlier one.
    const int bFirstCondition = round.m_abStartConditions[kStartRoundOver];
    // A shared clip has its own full recording and playback. With neither requested, nothing is
    // started here, and BeginRoundRun is not called either.
    if (scene.m_bSharedClip)
    {
        if (scene.m_bRecordRequest)
            scene.StartFullRecording();
        else if (scene.m_bPlaybackRequest)
            scene.StartFullPlayback();
        else if (!bFirstCondition)
            ClearAttemptCounters(scene);
        return;
    }
    // The counters survive a retry and a playback, so only a fresh ordinary start or recording
    // sets them back to zero.
    if (!scene.m_bPlaybackRequest && !scene.m_bPlaying && !bFirstCondition)
        ClearAttemptCounters(scene);
    // The chosen clip serves only as a condition: a playback request without a clip falls through
    // to the ordinary run. A recording request wins over a playback request.
    const CEventRecorder* pClip =
        scene.m_nClipKind == kClipCinematic ? round.m_pCinematicClip : round.m_pHowToClip;
    if (scene.m_bRecordRequest)
        scene.StartRoundRecording();
    else if (scene.m_bPlaybackRequest && pClip)
        scene.StartClipPlayback();
    else
        scene.BeginRoundRun();
}

// A replay spawns everything at once when its clip says the recording did.
bool ReplaySpawnsAll(const CGameScene& scene)
{
    // The playback test comes first so that the recorder is touched only during a clip playback.
    return scene.IsClipPlayback() && scene.m_pRecorder->PlayNextEvent(kRecorderAllSpawned) != nullptr;
}

// Picks at most one announcement: the retry first, then the final round, then the rounds left. The
// retry branch returns early, so a retried final round shows only the try-again clip.
void Announce(CGameRound& round, CGameScene& scene, int bWasPlaying)
{
    const D3DXVECTOR2 vCentre((scene.m_fLeft + scene.m_fRight) * 0.5f,
                              (scene.m_fBottom + scene.m_fTop) * 0.5f);
    if (round.m_abStartConditions[kStartRoundOver] && scene.m_nGameMode != GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
    {
        if (IRoundServices* pServices = GetRoundServices())
            pServices->SetLevelMusicTarget(1.0f, 5.0f, 1.0f, 1.0f);
        EndAnnouncementSprites(scene);
        ShowClip(ROUND_CLIP_TRY_AGAIN, 0, vCentre, kClipSize);
        // Counts retries in a row, since a fresh start has cleared the counters: two retries after
        // one leave 2.
        ++scene.m_anAttemptCounters[kAttemptCounter];
        ++scene.m_anAttemptCounters[kAttemptCounter2];
        // This condition was copied from kEndTargetsMissed, so the how-to counters grow only on
        // retries after missed targets.
        if (round.m_abStartConditions[kStartFlag3])
        {
            ++scene.m_anAttemptCounters[kHowToCounter];
            ++scene.m_anAttemptCounters[kHowToCounter2];
        }
        if (IsAnnouncedGameMode(scene.m_nGameMode))
            PlayIntroCue(scene, kCueTryAgain);
        return;
    }
    // Comes after the retry branch, so training still gets the try-again clip but no round
    // announcement.
    if (scene.m_nGameMode == GAME_MODE_TRAINING)
        return;
    EndAnnouncementSprites(scene);
    // A round's own clip plays without an announcement. A shared clip playback is announced,
    // unless the scene was already playing when Start was entered.
    if ((scene.IsClipPlayback() && !scene.m_bSharedClip) || bWasPlaying)
        return;
    const int nRounds = scene.m_Rounds.GetSize();
    // Round numbers start at zero: of 5 rounds, number 4 is the final one. A level with a single
    // round therefore announces its only round as final.
    if (round.m_nRoundNumber == nRounds - 1)
    {
        if (HasAnnouncer())
        {
            if (IsAnnouncedGameMode(scene.m_nGameMode))
                PlayIntroCue(scene, kCueFinalRound);
            PlaySceneSound(kSoundFinalAnnouncer, 1.0f, 1.0f);
        }
        ShowClip(ROUND_CLIP_FINAL_ROUND, 0, vCentre, kClipSize);
        PlaySceneSound(kSoundFinalRound, 1.0f, 1.0f);
    }
    else
    {
        if (HasAnnouncer())
            PlaySceneSound(kSoundRoundAnnouncer, kRoundAnnouncerVolume, 1.0f);
        // The first round gets the announcer's sound but no count. Later the count includes the
        // round now starting: round number 2 of 5 shows 3.
        if (round.m_nRoundNumber > 0)
        {
            ShowRoundsLeft(nRounds - round.m_nRoundNumber, vCentre);
            PlaySceneSound(kSoundRoundsLeft, 1.0f, 1.0f);
        }
    }
    if (round.m_nRoundNumber == 0 && !scene.IsClipPlayback())
        round.m_bStartCleared = 0;
}
} // namespace

// Begins a run in an order the steps depend on: end flags are copied before they are cleared, the
// clip branch runs before a replay is asked about its spawning, and the spawned lists are emptied
// before groups fill them. Returns the next queued billboard, or 0 without a scene.
int CGameRound::Start()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return 0;
    CGameScene& scene = *pScene;
    // Taken before StartClipOrRun, which may itself begin a playback, so that Announce can tell a
    // playback already under way from one that starts now.
    const int bWasPlaying = scene.m_bPlaying;
    CRoundRestart restart(*this, scene);

    restart.ResetSceneForRound();
    if (gGlobalGameManager && gGlobalGameManager->m_pCrowd)
        gGlobalGameManager->m_pCrowd->FadeOutPlaying();
    gGameTimers[kTimerRound].Reset();
    gGameTimers[kTimerHUDRound].Reset();
    // A cinematic author lets groups enter by key until asked to time them again.
    m_bManualEntry =
        scene.m_bRecording && scene.m_nClipKind == kClipCinematic && !scene.m_bSharedClip ? 0 : 1;

    restart.CopyRoundEndFlags();
    restart.ResetTutorialElements();
    StartClipOrRun(*this, scene);
    restart.ClearRunCounters();
    restart.ResetEntrySchedule();
    m_fLastEntryTime = scene.m_fSceneTime;
    // Set back before SpawnAllGroups, which takes records from this index onward.
    m_nSpawnIndex = 0;
    restart.RestartTargets();
    // Has to precede the spawning below, or it would wipe the pointers to the new bodies.
    restart.EmptySpawnedLists();

    if (scene.m_bEditMode)
    {
        for (int& bFlag : m_anColorFlags)
            bFlag = 0;
    }
    if (scene.m_bEditMode || ReplaySpawnsAll(scene))
    {
        SpawnAllGroups();
        // SpawnNextGroup moves on past a rejected record but does not advance without a physics
        // world. Setting the end here leaves no group pending in either case.
        m_nSpawnIndex = m_Groups.GetSize();
        for (int& nSlot : m_anSpawnSlots)
            nSlot = -1;
        for (CRoundTarget& target : m_Targets)
        {
            target.ShowSprite();
            target.SyncSpriteVideo();
        }
    }
    scene.ClearRoundEnd();
    // With 4 groups, an ordinary run has 0 < 4 and groups pending; after spawning all at once, 4 <
    // 4 gives 0. A round without groups has none pending.
    scene.m_bGroupsPending = m_nSpawnIndex < m_Groups.GetSize() ? 1 : 0;
    m_bSpawning = scene.m_bGroupsPending;
    restart.ClearEntryTimes();

    if (!scene.m_bEditMode)
        Announce(*this, scene, bWasPlaying);
    // A scripted run waits for play to begin.
    PostInputScriptMark("round-start");
    return CRoundRestart::NextQueuedBillboard();
}

// Runs the shared steps in the same order as Start, but starts no clip, spawns nothing and
// announces nothing. Since the end flags are copied and then cleared, a second call in a row sees
// a round that was not over.
void CGameRound::Reset()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    CRoundRestart restart(*this, *pScene);
    restart.ResetSceneForRound();
    restart.CopyRoundEndFlags();
    restart.ResetTutorialElements();
    restart.ClearRunCounters();
    restart.ResetEntrySchedule();
    restart.RestartTargets();
    restart.EmptySpawnedLists();
    pScene->ClearRoundEnd();
    // Cleared outright rather than derived from the spawn index, so no groups are waiting to enter
    // after a reset.
    pScene->m_bGroupsPending = 0;
    restart.ClearEntryTimes();
    CRoundRestart::NextQueuedBillboard();
}
