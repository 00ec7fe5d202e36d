/*
 * Runs a rounds event headless, either played by the scripted player or replayed from a recording,
 * and collects a state hash per update. Each update of a play keeps one order: the player queues
 * its input, the observer is told, the watchers note the state before, the level advances and
 * gives its hash, and the watchers compare. The event and tutorial watchers write into one shared
 * list of lines, which therefore follows the updates. A play ends after its first attempt if that
 * was recorded whole, otherwise after a second, and the recording is taken before the closing
 * restart. A replay loads a level of its own and throws confetti bursts too.
 */
#include "powder/scenes/RoundsEventPlay.h"

#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Trophies/BaseTrophy.h"
#include "powder/scenes/RoundsEventPlayer.h"
#include "testkit/game/ScriptedInput.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace
{
constexpr char kScoreMenuCall[] = "menu 16";

// The result is cut at 511 characters, the buffer less its closing zero. Arguments go through C
// varargs, so a std::string must be passed as c_str().
std::string Format(const char* pszFormat, ...)
{
    char szText[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return szText;
}

int CountLitStars(const CGameScene& scene)
{
    int n = 0;
    // The board is tested in the loop condition, so a scene without one counts no stars.
    for (int i = 0; scene.m_pScoreBoard && i < kBoardStarCount; ++i)
        n += scene.m_pScoreBoard->IsStarLit(i) ? 1 : 0;
    return n;
}

std::string TrophiesText(const CTrophyList& trophies)
{
    std::string text;
    int nAchieved = 0;
    for (int i = 0; i < trophies.GetCount(); ++i)
    {
        const CBaseTrophy* pTrophy = trophies.GetTrophy(i);
        nAchieved += trophies.IsTrophyAchieved(i);
        // Each entry starts with a space as separator; an entry without a trophy is listed as type
        // 0.
        text +=
            Format(" %d:%s", pTrophy ? pTrophy->m_nType : 0, trophies.IsTrophyAchieved(i) ? "won" : "open");
    }
    // The first entry's leading space is dropped: " 3:won 5:open" becomes "trophies 1 of 2 (3:won
    // 5:open)". With no trophies the start must stay 0, since substr(1) on an empty string throws.
    return Format("trophies %d of %d (", nAchieved, trophies.GetCount()) + text.substr(text.empty() ? 0 : 1) +
           ")";
}

// Watches the scene from update to update and writes what the round flow did.
// Bombs of the scene that are lit: each waits for its pop time.
int CountLitBombs(const CGameScene& scene)
{
    // FLT_MAX stands for a pop time not set, so a bomb with another value counts as lit.
    return static_cast<int>(std::count_if(scene.m_Powders.begin(), scene.m_Powders.end(),
                                          [](const CPowderBall* pPowder)
                                          { return pPowder->IsBomb() && pPowder->m_fPopTime != FLT_MAX; }));
}

// Works by comparing two snapshots: BeforeUpdate stores the values, AfterUpdate reads the scene
// again and writes a line for each difference it looks for. Both must be called around every
// update, or a change would be reported late or with the wrong score. The level and the line list
// are held by reference and must outlive the watch.
class CEventWatch
{
public:
    CEventWatch(CHeadlessLevel& level, std::vector<std::string>& lines) : m_Level(level), m_Lines(lines) {}

    void BeforeUpdate()
    {
        const CGameScene& scene = m_Level.Scene();
        m_nRound = scene.m_nCurrentRound;
        m_nRetries = scene.m_nRetryCount;
        m_nScore = scene.m_nScore;
        m_nDrobbles = CountDrobbleGroups(scene);
        // Remembered so that the event end is written once, on the update that sets the end time,
        // and not on each update after it.
        m_bEnded = scene.m_fEventEndTime < FLT_MAX;
        m_nLitBombs = CountLitBombs(scene);
    }
    void AfterUpdate(int nUpdate)
    {
        const CGameScene& scene = m_Level.Scene();
        const double t = static_cast<double>(scene.m_fSceneTime);
        // Only the net rise is seen: from 1 lit bomb to 3 gives "2 bombs lit", while one lit and
        // one gone in the same update give no line.
        if (const int nLit = CountLitBombs(scene); nLit > m_nLitBombs)
            m_Lines.push_back(Format("round %d: %d bomb%s lit: update %d, t=%.2f s",
                                     scene.m_nCurrentRound + 1, nLit - m_nLitBombs,
                                     nLit - m_nLitBombs == 1 ? "" : "s", nUpdate, t));
        // A retry is tested before a round change, so one update never reports both. The score
        // before the update comes from the snapshot, the score after it from the scene.
        if (scene.m_nRetryCount > m_nRetries)
            m_Lines.push_back(
                Format("round %d failed, retried from the checkpoint: update %d, t=%.2f s, score %d "
                       "back to %d",
                       scene.m_nCurrentRound + 1, nUpdate, t, m_nScore, scene.m_nScore));
        else if (scene.m_nCurrentRound > m_nRound && m_nRound >= 0 && scene.m_pCurrentRound)
            m_Lines.push_back(Format("round %d passed: update %d, t=%.2f s, score %d", m_nRound + 1, nUpdate,
                                     t, scene.m_nScore));
        NoteHowToClip(scene, nUpdate);
        if (!m_bEnded && scene.m_fEventEndTime < FLT_MAX)
        {
            // The leftover count is the one from before the update, and the amount paid is the
            // whole score change of this update: 500 before and 700 after prints +200.
            m_Lines.push_back(
                Format("round %d passed with %d leftover paid (+%d): update %d, t=%.2f s, score %d",
                       scene.m_nCurrentRound + 1, m_nDrobbles, scene.m_nScore - m_nScore, nUpdate, t,
                       scene.m_nScore));
            m_Lines.push_back(Format("event end: score %d, stars %d, %s, end time %.2f s", scene.m_nScore,
                                     CountLitStars(scene), TrophiesText(m_Level.Manager().trophies).c_str(),
                                     static_cast<double>(scene.m_fEventEndTime)));
        }
    }

private:
    // A round's how-to clip, from its first update to its end (played out or stopped): how long it
    // played and whether it kept in step with its recording.
    void NoteHowToClip(const CGameScene& scene, int nUpdate)
    {
        const bool bPlays = scene.IsClipPlayback() && !scene.m_bSharedClip && scene.m_pRecorder;
        if (bPlays)
        {
            if (m_nClipFirstUpdate < 0)
                m_nClipFirstUpdate = nUpdate;
            // Copied on every update of the clip, because the line is written only after playback
            // has ended, when the recorder may no longer be there to ask.
            m_bClipDesync = scene.m_pRecorder->m_bDesync;
            return;
        }
        if (m_nClipFirstUpdate < 0)
            return;
        // This is the first update without the clip, so the difference is the number played: first
        // seen at 10 and gone at 130 gives 120.
        m_Lines.push_back(Format("round %d: how-to clip played %d updates, desync %u",
                                 scene.m_nCurrentRound + 1, nUpdate - m_nClipFirstUpdate, m_bClipDesync));
        m_nClipFirstUpdate = -1;
    }

    CHeadlessLevel& m_Level;
    std::vector<std::string>& m_Lines;
    int m_nClipFirstUpdate = -1;
    std::uint32_t m_bClipDesync = 0;
    int m_nRound = 0;
    int m_nRetries = 0;
    int m_nScore = 0;
    int m_nDrobbles = 0;
    int m_nLitBombs = 0;
    bool m_bEnded = false;
};

// The restart the score menu offers: the front end is back to playing and asks for it.
std::string RestartAndNoteCounters(CHeadlessLevel& level, bool& bCleared)
{
    level.Flow().m_nPendingMenuState = kMenuStatePlaying;
    level.Flow().m_nMenuState = kMenuStatePlaying;
    CGameScene& scene = level.Scene();
    // The request is handled right here and not in an update, so the values read below are what
    // the restart itself left.
    scene.m_bRestartRequest = 1;
    scene.HandleRestartRequest();
    int nTrophies = 0;
    for (int i = 0; i < level.Manager().trophies.GetCount(); ++i)
        nTrophies += level.Manager().trophies.IsTrophyAchieved(i);
    int nCounters = 0;
    for (int nCounter : scene.m_anAttemptCounters)
        nCounters += nCounter != 0 ? 1 : 0;
    // One value left over is enough to make this false. Whether a new recording began is only
    // printed, not judged.
    bCleared = scene.m_nCurrentRound == 0 && scene.m_nScore == 0 && scene.m_nStuntsPerformed == 0 &&
               scene.m_nPops == 0 && scene.m_nRetryCount == 0 && scene.m_FinishedCombos.GetSize() == 0 &&
               nTrophies == 0 && nCounters == 0 && scene.m_fEventEndTime == FLT_MAX &&
               scene.m_Groups.IsEmpty();
    // The round is printed as its index here, so a cleared restart reads "round 0", whereas the
    // watch's lines add one.
    return Format(
        "restart: round %d, score %d, stunts %d, pops %d, retries %d, finished combos %d, trophies won "
        "%d, attempt counters set %d, groups %d, recording %s",
        scene.m_nCurrentRound, scene.m_nScore, scene.m_nStuntsPerformed, scene.m_nPops, scene.m_nRetryCount,
        scene.m_FinishedCombos.GetSize(), nTrophies, nCounters, scene.m_Groups.GetSize(),
        scene.m_bRecording ? "new" : "none");
}
} // namespace

namespace
{
// Counts what the particle system emitted since it was made, and the most alive at once. Besides the
// game's own drops, it throws a burst of confetti shapes over the level every second, as pops do: the
// sample event pops no body, and the play is to show that particles, which draw from the free
// generator, change nothing a clip replays.
class CParticleCounter
{
public:
    // Counts from here on: what the scene's particle system emitted before belongs to an earlier
    // attempt.
    void Begin(const CGameScene& scene)
    {
        // The emitted totals run on over attempts, so their present values are kept as a base to
        // subtract. Without a particle system the base is 0.
        const CParticleSystem* pParticles = scene.m_pParticles;
        m_nDropsBefore = pParticles ? pParticles->GetSlice(PARTICLE_LIQUID).m_nEmitted : 0u;
        m_nConfettiBefore = pParticles ? pParticles->GetSlice(PARTICLE_CONFETTI).m_nEmitted : 0u;
    }

    void BeforeUpdate(CGameScene& scene, int nUpdate)
    {
        // Bursts fall on updates 0, 60, 120 and so on. The number runs on into a second attempt
        // but starts at 0 in a replay: an attempt that begins at update 1000 gets its first burst
        // at 1020, 20 updates in, and its replay at once.
        if (nUpdate % kUpdatesPerBurst != 0 || !gGlobalGameManager)
            return;
        const DynArray<CConfettiShape*>& shapes = gGlobalGameManager->m_ConfettiShapes;
        if (shapes.IsEmpty())
            return;
        // The shapes take turns: with two of them, update 0 uses the first, 60 the second and 120
        // the first again. An empty shape leaves its turn without a burst.
        CConfettiShape& shape = *shapes[(nUpdate / kUpdatesPerBurst) % shapes.GetSize()];
        if (shape.IsEmpty())
            return;
        // Halfway across the level and 60 percent of the way up: bottom 0 and top 600 give a
        // height of 360.
        const D3DXVECTOR3 vAt((scene.m_fLeft + scene.m_fRight) * 0.5f,
                              scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * 0.6f, 0.0f);
        shape.PlaceAt(vAt, kBurstScale);
        shape.SetParticleLife(3.0f, 1.0f);
        shape.Emit(vAt, kBurstPieces, 0.0f);
    }

    void AfterUpdate(const CGameScene& scene, TParticleTally& tally)
    {
        const CParticleSystem* pParticles = scene.m_pParticles;
        if (!pParticles)
            return;
        const CBaseParticleType& liquid = pParticles->GetSlice(PARTICLE_LIQUID);
        const CBaseParticleType& confetti = pParticles->GetSlice(PARTICLE_CONFETTI);
        // The emitted counts are overwritten with the total since Begin, while the peaks below
        // only grow, so the tally must be reset before a new attempt.
        tally.nDrops = liquid.m_nEmitted - m_nDropsBefore;
        tally.nConfetti = confetti.m_nEmitted - m_nConfettiBefore;
        tally.nMostDrops = std::max(tally.nMostDrops, liquid.LiveCount());
        tally.nMostConfetti = std::max(tally.nMostConfetti, confetti.LiveCount());
    }

private:
    static constexpr int kUpdatesPerBurst = 60;
    static constexpr int kBurstPieces = 300;
    static constexpr float kBurstScale = 150.0f;
    std::uint32_t m_nDropsBefore = 0;
    std::uint32_t m_nConfettiBefore = 0;
};
} // namespace

namespace
{
// The tutorial moments of a play: talk bubbles started and closed (with their text), popups opened
// and closed, hints made and voice lines spoken.
class CTutorialWatch
{
public:
    explicit CTutorialWatch(std::vector<std::string>& lines) : m_Lines(lines) {}

    void AfterUpdate(const CGameScene& scene, int nUpdate)
    {
        const CBillboardManager* pBillboards = GetBillboardManagerIfExists();
        const int nPopup = pBillboards && pBillboards->m_pPopupSprite ? pBillboards->m_nPopupType : 0;
        // A change straight from one popup to another writes only the opening of the new one: from
        // 3 to 5 gives "popup 5 opens" and no line for 3.
        if (nPopup != m_nPopup)
            m_Lines.push_back(nPopup ? Format("update %d: popup %d opens", nUpdate, nPopup)
                                     : Format("update %d: popup %d closes", nUpdate, m_nPopup));
        m_nPopup = nPopup;
        const CGameRound* pRound = scene.m_pCurrentRound;
        if (!pRound)
            return;
        for (const CTutorialElement* pElement : pRound->m_TutorialElements)
        {
            // This filter must stay ahead of the casts below: static_cast checks nothing at run
            // time, so only these two kinds may reach them.
            if (pElement->m_nKind != kTutorialSequencedTalkBubble &&
                pElement->m_nKind != kTutorialTipTalkBubble)
                continue;
            const auto* pBubble = static_cast<const CSequencedTalkBubble*>(pElement);
            // The first look at a bubble creates an entry with everything unset, so a bubble
            // already started when first seen still gets its "starts" line.
            TBubbleSeen& seen = m_Bubbles[pBubble];
            if (!seen.bKnown && pElement->m_nKind == kTutorialTipTalkBubble)
            {
                const int nAppear = static_cast<const CTipTalkBubble*>(pElement)->m_nAppearKind;
                if (nAppear >= kAppearFailOnBombs && nAppear <= kAppearNoRepositioning &&
                    nAppear != kAppearDummy)
                    m_Lines.push_back(Format("update %d: hint %d", nUpdate, nAppear));
            }
            seen.bKnown = true;
            // A bubble that starts and closes within one update is not seen as started afterwards;
            // the newly set shown-once flag is then the only trace, which the second branch
            // catches.
            if (pBubble->m_bStarted != seen.bStarted)
                m_Lines.push_back(Format("update %d: bubble %s \"%s\"", nUpdate,
                                         pBubble->m_bStarted ? "starts" : "closes", pBubble->m_Text.c_str()));
            else if (!pBubble->m_bStarted && pBubble->m_bShownOnce && !seen.bShownOnce)
                m_Lines.push_back(Format("update %d: bubble starts and closes at once \"%s\"", nUpdate,
                                         pBubble->m_Text.c_str()));
            seen.bStarted = pBubble->m_bStarted;
            seen.bShownOnce = pBubble->m_bShownOnce;
            // Catches up one line at a time, so a count that went from 1 to 3 in one update writes
            // two lines.
            for (; seen.nVoiceLines < pBubble->m_nVoiceLinesPlayed; ++seen.nVoiceLines)
                m_Lines.push_back(
                    Format("update %d: voice line of \"%s\"", nUpdate, pBubble->m_Text.c_str()));
        }
    }

private:
    struct TBubbleSeen
    {
        bool bKnown = false;
        int bStarted = 0;
        int bShownOnce = 0;
        int nVoiceLines = 0;
    };
    std::vector<std::string>& m_Lines;
    std::map<const CSequencedTalkBubble*, TBubbleSeen> m_Bubbles;
    int m_nPopup = 0;
};
} // namespace

namespace
{
// What watches a play from update to update, and where it stands.
struct TPlayWatchers
{
    // PlayRoundsEvent fills these members by position, so their order must match the list there.
    CHeadlessLevel& level;
    CScriptedInput& input;
    CEventWatch& watch;
    CTutorialWatch& tutorials;
    CParticleCounter& counter;
    IRoundsEventObserver* pObserver;
    // Runs on from one attempt to the next, so no update number is used twice for input or in the
    // lines.
    int nUpdate = 0;
};

// One attempt with a fresh scripted player, from the restart before it until the score menu is asked
// for; its hashes, particles and faces go to `play`. False when the menu is not asked for within
// nLongestUpdates.
bool PlayAttemptToScoreMenu(TPlayWatchers& w, int nLongestUpdates, TRoundsEventPlay& play)
{
    CRoundsEventPlayer player(w.level.Scene(), w.input);
    // The flow's count still holds the requests of earlier attempts, so the end is seen as a
    // change from this value, not as a count above zero.
    const int nMenusBefore = w.level.Flow().CountOf(kScoreMenuCall);
    const int nFirst = w.nUpdate;
    play.hashes.clear();
    play.particles = TParticleTally();
    w.counter.Begin(w.level.Scene());
    // The face tally is shared state outside the play, so it is cleared here and copied out when
    // the attempt ends.
    FaceTally() = TFaceTally();
    // The limit holds for each attempt: starting at 1000 with a limit of 500, the last update
    // tried is 1499.
    for (; w.nUpdate < nFirst + nLongestUpdates; ++w.nUpdate)
    {
        const int n = w.nUpdate;
        player.Act(n);
        if (w.pObserver)
            w.pObserver->BeforeUpdate(w.level, n);
        // Taken after the observer's call, so what the observer changes in the scene is not
        // reported as the update's doing.
        w.watch.BeforeUpdate();
        w.counter.BeforeUpdate(w.level.Scene(), n);
        play.hashes.push_back(w.level.Update(w.input, n));
        w.counter.AfterUpdate(w.level.Scene(), play.particles);
        w.watch.AfterUpdate(n);
        w.tutorials.AfterUpdate(w.level.Scene(), n);
        if (w.level.Flow().CountOf(kScoreMenuCall) == nMenusBefore)
            continue;
        const CGameScene& scene = w.level.Scene();
        play.lines.push_back(
            Format("score menu requested: update %d, real time %.2f s, %.2f s after the event end", n,
                   static_cast<double>(scene.m_fRealTime),
                   static_cast<double>(scene.m_fRealTime - scene.m_fEventEndTime)));
        // Counts the update that asked for the menu too: first 1000 and last 1499 give 500, the
        // number of hashes.
        play.nUpdates = n + 1 - nFirst;
        play.fSimulatedSeconds = scene.m_fSceneTime;
        play.faces = FaceTally();
        // The return skips the loop's own step, so the number is advanced here; the next attempt
        // would otherwise reuse this update.
        ++w.nUpdate;
        return true;
    }
    return false;
}
} // namespace

bool PlayRoundsEvent(const THeadlessLevelOptions& options, int nLongestUpdates, TRoundsEventPlay& play,
                     std::string& error, IRoundsEventObserver* pObserver)
{
    CParticleCounter counter;
    CHeadlessLevel level(options);
    if (!level.Load(error))
        return false;
    level.StartAttempt();
    CScriptedInput input;
    input.Start(level.Manager());
    CEventWatch watch(level, play.lines);
    CTutorialWatch tutorials(play.lines);
    TPlayWatchers watchers{level, input, watch, tutorials, counter, pObserver};
    // Starts true so that a play with a single attempt is judged by its closing restart alone.
    bool bEarlierRestartCleared = true;
    for (int nAttempt = 1;; ++nAttempt)
    {
        if (!PlayAttemptToScoreMenu(watchers, nLongestUpdates, play))
        {
            error = "the event did not end in " + std::to_string(nLongestUpdates) + " updates";
            return false;
        }
        play.bEnded = true;
        // A second attempt ends the loop whether or not it was recorded whole, so there are never
        // more than two.
        if (level.IsRecordingWholeLevel() || nAttempt > 1)
            break;
        // A player new to the event was offered its how-to clip: the attempt was played round by
        // round and is not recorded whole. The score screen marks the event completed, so the attempt
        // after the restart is.
        play.lines.push_back(
            "attempt " + std::to_string(nAttempt) +
            " not recorded whole (the event offered its how-to clip): completed, played again");
        // Has to come before the restart, which begins the attempt meant to be recorded whole.
        level.MarkEventCompleted();
        play.lines.push_back(RestartAndNoteCounters(level, bEarlierRestartCleared));
    }
    if (pObserver)
        pObserver->AtScoreMenu(level);
    // Taken before the restart, which may begin a recording of its own.
    play.pClip = level.TakeRecording();
    play.lines.push_back(RestartAndNoteCounters(level, play.bRestartCleared));
    play.bRestartCleared = play.bRestartCleared && bEarlierRestartCleared;
    return true;
}

// The clip is handed over for good: it is moved into the level or, when loading fails, destroyed
// on return. The caller cannot replay it again.
bool ReplayRoundsEvent(const THeadlessLevelOptions& options, std::unique_ptr<CEventRecorder> pClip,
                       int nUpdates, TRoundsEventReplay& replay, std::string& error, bool bStopAtClipEnd)
{
    CHeadlessLevel level(options);
    if (!level.Load(error))
        return false;
    if (!level.StartPlayback(std::move(pClip), error))
        return false;
    CScriptedInput input;
    // The input is started, but no player adds to it, so it stays without scripted actions.
    input.Start(level.Manager());
    replay.hashes.clear();
    CParticleCounter counter;
    counter.Begin(level.Scene());
    FaceTally() = TFaceTally();
    for (int n = 0; n < nUpdates; ++n)
    {
        counter.BeforeUpdate(level.Scene(), n);
        replay.hashes.push_back(level.Update(input, n));
        counter.AfterUpdate(level.Scene(), replay.particles);
        const CEventRecorder* pRecorder = level.Scene().m_pRecorder;
        // Tested after the update, so the hash of the update that reached the clip's end is kept.
        // Without a recorder the loop runs all nUpdates.
        if (bStopAtClipEnd && pRecorder && pRecorder->HasReachedClipEnd())
            break;
    }
    CGameScene& scene = level.Scene();
    // A scene left without a recorder counts as out of step, so a missing clip cannot pass for a
    // matching replay.
    replay.bDesync = scene.m_pRecorder ? scene.m_pRecorder->m_bDesync : 1u;
    replay.faces = FaceTally();
    return true;
}
