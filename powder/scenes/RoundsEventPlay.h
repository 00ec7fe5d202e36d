#pragma once

#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/JellyFace.h"
#include "powder/scenes/HeadlessLevel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The particles of a play: drops and confetti pieces emitted, and the most alive at once.
struct TParticleTally
{
    std::uint32_t nDrops = 0;
    std::uint32_t nConfetti = 0;
    std::uint32_t nMostDrops = 0;
    std::uint32_t nMostConfetti = 0;
};

// What the scripted play of the rounds event left: what happened, in order ("round 1 passed ...",
// "event end ...", "restart ..."), and of the recorded attempt the state hash after every update, its
// whole-level recording, its length in updates and in simulated (scene) seconds, its particles and
// faces, and whether the restart after it cleared every counter of the attempt.
struct TRoundsEventPlay
{
    std::vector<std::string> lines;
    std::vector<std::uint64_t> hashes;
    std::unique_ptr<CEventRecorder> pClip;
    int nUpdates = 0;
    float fSimulatedSeconds = 0.0f;
    bool bEnded = false;
    bool bRestartCleared = false;
    TParticleTally particles;
    TFaceTally faces;
};

// Hears a play (tools that take part in it): before each update, and once the score menu was asked
// for, before the attempt's recording is taken and the level restarts.
class IRoundsEventObserver
{
public:
    virtual ~IRoundsEventObserver() = default;
    virtual void BeforeUpdate(CHeadlessLevel&, int) {}
    virtual void AtScoreMenu(CHeadlessLevel&) {}
};

// Plays the event headless with the scripted player (CRoundsEventPlayer) until the score menu is
// requested, takes the attempt's recording, then restarts the level as the front end's restart does
// and notes the counters. An event that offers its how-to clip to a newcomer is not recorded whole in
// that first attempt: it is marked completed, as the score screen does, restarted and played again,
// and the second attempt is the recorded one. Gives up when an attempt takes nLongestUpdates. False with the
// reason in `error` when the level does not load or the event does not end in time.
bool PlayRoundsEvent(const THeadlessLevelOptions& options, int nLongestUpdates, TRoundsEventPlay& play,
                     std::string& error, IRoundsEventObserver* pObserver = nullptr);

// What a replay of a recording left: the state hash after every update and the clip's desync flag.
struct TRoundsEventReplay
{
    std::vector<std::uint64_t> hashes;
    std::uint32_t bDesync = 1;
    TParticleTally particles;
    TFaceTally faces;
};

// Loads the level afresh, plays the recording for nUpdates updates without input; with
// bStopAtClipEnd it stops earlier, once every event of the clip was played.
bool ReplayRoundsEvent(const THeadlessLevelOptions& options, std::unique_ptr<CEventRecorder> pClip,
                       int nUpdates, TRoundsEventReplay& replay, std::string& error,
                       bool bStopAtClipEnd = false);
