#pragma once

#include "powder/Clips/EventRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CThreadWorkManager;

// How a scripted play is set up: the map whose lines the world stands on, the worker pool of the
// physics update (none: every pass on the calling thread), the talents of the player, the length
// of the play in game updates, and how many lit bombs of one colour wait above the crowd (they
// ignite together and detonate as one chain).
struct TClipScenarioOptions
{
    std::string mapPath;
    CThreadWorkManager* pPool = nullptr;
    std::vector<int> talents = {2, 9, 10};
    int nUpdates = 720;
    int nLitBombs = 0;
};

// What a play left: the state hash of every ball after each update, the counted generator's draws,
// the clip's desync flag (replays), the bombs still in the world at the end, and what the scripted
// player managed to do (recordings).
struct TClipPlayResult
{
    std::vector<std::uint64_t> hashes;
    std::uint32_t nDrawCount = 0;
    std::uint32_t bDesync = 0;
    int nBombsLeft = 0;
    std::vector<std::string> notes;
};

// A play of the scripted player on the map, recorded as a whole-level clip: two Drobbles on the
// platform and one above the spike, a crowd of bodies below (enough balls for the physics update to
// run in parallel), a player controller and a player who sweeps the aim, quick-launches with the air
// strike talent, strikes in the air, switches to the other Drobble once the first is at rest, and
// launches it at full charge. The counted random generator starts from its start words. Every update
// is the game's headless frame (clip housekeeping, the physics frame), then the controllers.
//
// Null with the reason in `error` when the map does not load.
std::unique_ptr<CEventRecorder> RecordScriptedPlay(const TClipScenarioOptions& options,
                                                   TClipPlayResult& result, std::string& error);
// The same play, live: nothing is recorded (the comparator of what recording costs).
bool PlayScriptedLive(const TClipScenarioOptions& options, TClipPlayResult& result, std::string& error);
// The same world, started as a playback of the clip (cued with the game manager as a whole-level clip)
// and run for as many updates; no input reaches it.
bool ReplayClip(const TClipScenarioOptions& options, std::unique_ptr<CEventRecorder> pClip,
                TClipPlayResult& result, std::string& error);
// The same from the bytes of a clip file, read once the world's level is current; false with the
// reason in `error` when the clip is refused (damaged, of another level, or without events).
bool ReplayClipBytes(const TClipScenarioOptions& options, const std::vector<std::uint8_t>& bytes,
                     TClipPlayResult& result, std::string& error);
