#pragma once

#include "powder/App/GameClipLink.h"
#include "powder/App/GameRoundServices.h"
#include "powder/App/UserLevelPerformance.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingRoundFlowServices.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/ScopedTalents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventRecorder;
class CGameScene;
class CScriptedInput;

// Takes out of the loaded level what it shows around the play and is not built yet (the level intro,
// the HUD and the sprite list), so that the game's own update runs the level.
void LeaveOutUnbuiltPresentation(CGameScene& scene);

// Which event of the catalogue under "Data/Worlds/" of the working folder, and the player's talents.
struct THeadlessLevelOptions
{
    // Theme, stage and event folders, or their places in the catalogue counted from 1 ("1,1,1").
    std::string eventPath = "W01_Sample/S01_Basics/E07_Rounds";
    std::vector<int> talents = {2, 9, 10};
    // The game's own round services (hints, announcement clips, the hint flag and keys through the
    // game manager) for a run that shows what a player would see; without them a run gets whatever
    // the caller installed, or none.
    bool bGameRoundServices = false;
};

// An event as the game plays it, without pictures or sound: the catalogue is read and the event
// selected, and the scene is loaded by the game's own level load (player controllers, stunt tracker,
// trophies of the level description, score boards, rounds and targets of the event folder, lines of
// its map, colours). What the level shows around the play is left out, as in any headless run: the
// level intro, the HUD and the sprite list are absent, the camera is the recording one, and the game
// manager's neighbours (crowd, trophies, profile, front end, music, cannons, sounds) are recording
// fakes. Every update is the game manager's share of a frame in a stage (the restart request, then the
// scene's whole update).
class CHeadlessLevel
{
public:
    explicit CHeadlessLevel(const THeadlessLevelOptions& options);
    ~CHeadlessLevel();
    CHeadlessLevel(const CHeadlessLevel&) = delete;
    CHeadlessLevel& operator=(const CHeadlessLevel&) = delete;

    // False with the reason in `error` when the event is not in the catalogue or its map is missing.
    bool Load(std::string& error);
    // A new attempt as the front end starts one: the level restarts and its whole-level recording
    // begins.
    void StartAttempt();
    // A new attempt that plays the clip (a whole-level recording of this level) instead of the input;
    // false with the reason when the clip has nothing to play.
    bool StartPlayback(std::unique_ptr<CEventRecorder> pClip, std::string& error);
    // One game update with the input of update n; the state hash of every ball after it.
    std::uint64_t Update(CScriptedInput& input, int nUpdate);
    // The attempt's whole-level recording, taken from the scene; null when the attempt is not recorded
    // whole (an event that offers its first round's how-to clip to a player who has not completed it
    // plays round by round, and the recorder left in the scene is the round's clip).
    std::unique_ptr<CEventRecorder> TakeRecording();
    // The scene records the attempt as one whole-level clip.
    bool IsRecordingWholeLevel();
    // The player's record of the event says it is completed, as the score screen leaves it: the next
    // attempt offers no how-to clip and is recorded whole.
    void MarkEventCompleted();

    CGameScene& Scene();
    CRecordingGameManager& Manager() { return *m_pManager; }
    CRecordingRoundFlowServices& Flow() { return m_Flow; }
    CRecordingSoundPlayer& Sounds() { return m_Sounds; }

private:
    bool SelectEvent(std::string& error);
    void LeaveOutPresentation();

    THeadlessLevelOptions m_Options;
    // Declared first: the groups still hold voices when the scene goes.
    CRecordingSoundPlayer m_Sounds;
    CRecordingRoundFlowServices m_Flow;
    CScopedTalents m_Talents;
    std::unique_ptr<CRecordingGameManager> m_pManager;
    std::unique_ptr<CGameClipLink> m_pLink;
    // The voices of the sensei's bubbles, when nobody installed a sound engine: their lines and
    // lengths go into the recording as in the game.
    std::unique_ptr<CRecordingGameAudio> m_pAudio;
    std::unique_ptr<CGameRoundServices> m_pRoundServices;
    IRoundServices* m_pPreviousRoundServices = nullptr;
    CUserLevelPerformance m_LevelRecord;
};
