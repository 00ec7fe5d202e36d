/*
 * Plays a fixed timeline of mouse and key input into a scripted input, one update at a time, and
 * keeps text notes of how the controller responded. Act first compares the controller's body and
 * move count with the values remembered from the previous call, then fills the frame for its
 * update number. Only the Shift press depends on the controller's state; the other input follows
 * the update number alone.
 */
#include "powder/scenes/ClipScenarioPlayer.h"

#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "testkit/game/ScriptedInput.h"

namespace
{
// Updates of the timeline.
constexpr int kSweepFrom = 30;
constexpr int kSweepTo = 50;
constexpr int kQuickPress = 52;
constexpr int kQuickRelease = 61; // 0.15 s held: an early release
constexpr int kAirStrikePress = 85;
constexpr int kTurnFrom = 120;
constexpr int kTurnTo = 150;
constexpr int kSwitchPress = 155;
constexpr int kChargeFrom = 260;
constexpr int kChargeTo = 310; // longer than the 0.6 s charge of the air strike
constexpr int kLastSweep = 330;
constexpr int kLastSweepTo = 420;
} // namespace

CScriptedPlayer::CScriptedPlayer(CPlayerController& controller, CScriptedInput& input)
    : m_Controller(controller), m_Input(input)
{
}

void CScriptedPlayer::Act(int nUpdate)
{
    // Runs before this update's input is used, so a change made during update 60 is noted under
    // 61.
    NoteWhatHappened(nUpdate);
    TScriptedFrame& frame = m_Input.At(nUpdate);
    if (nUpdate >= kSweepFrom && nUpdate < kSweepTo)
    {
        frame.nMouseDX = 9;
        frame.nMouseDY = -14;
    }
    if (nUpdate >= kQuickPress && nUpdate < kQuickRelease)
        frame.abMouse[0] = 1;
    if (nUpdate == kAirStrikePress || nUpdate == kAirStrikePress + 1)
        frame.abMouse[0] = 1;
    if (nUpdate >= kTurnFrom && nUpdate < kTurnTo)
    {
        frame.nMouseDX = 16;
        frame.nMouseDY = 6;
    }
    // The switch waits for the thrown Drobble to come to rest: a body in the middle of an action keeps
    // the controller.
    if (nUpdate >= kSwitchPress && !m_bSwitched && m_Controller.m_pGroup &&
        m_Controller.m_pGroup->m_nActionMode == ACTION_MODE_NONE)
    {
        frame.keys.push_back(kKeyShift);
        // Latched, so Shift goes into a single frame: update 155, or the first later one that
        // meets the condition.
        m_bSwitched = true;
        m_Notes.push_back("update " + std::to_string(nUpdate) + ": Shift");
    }
    if (nUpdate >= kChargeFrom && nUpdate < kChargeTo)
    {
        frame.abMouse[0] = 1;
        // Gives -2, -1, 0, 1 in turn, a jitter that sums to -2 over four updates.
        frame.nMouseDX = (nUpdate % 4) - 2;
        frame.nMouseDY = -3;
    }
    if (nUpdate >= kLastSweep && nUpdate < kLastSweepTo)
    {
        frame.nMouseDX = nUpdate % 7 - 3;
        frame.nMouseDY = nUpdate % 5 - 2;
    }
}

void CScriptedPlayer::NoteWhatHappened(int nUpdate)
{
    // The remembered pointer starts as null, so a body already held at the first call is noted
    // too.
    if (m_Controller.m_pGroup != m_pLastGroup)
    {
        m_Notes.push_back("update " + std::to_string(nUpdate) + ": another body in hand");
        m_pLastGroup = m_Controller.m_pGroup;
    }
    if (m_Controller.m_nMoves != m_nLastMoves)
    {
        // Reports the running total, so two moves within one update make one note.
        m_Notes.push_back("update " + std::to_string(nUpdate) + ": moves " +
                          std::to_string(m_Controller.m_nMoves));
        m_nLastMoves = m_Controller.m_nMoves;
    }
}

std::vector<std::string> CScriptedPlayer::TakeNotes()
{
    std::vector<std::string> notes;
    // The swap leaves m_Notes empty, so each note is handed out once.
    notes.swap(m_Notes);
    return notes;
}
