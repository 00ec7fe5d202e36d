#pragma once

#include <string>
#include <vector>

class CPlayerController;
class CScriptedInput;

// The player of the scripted clip play: before each update it writes that update's input (mouse
// movement, buttons, keys) and notes what the controller made of the update before (a launch, a
// switch of bodies), so a recording can show that the play did what it was meant to do.
//
// Its timeline, in updates of 1/60 s: the aim sweeps up and over; an early release throws the first
// Drobble with the air strike; a press mid-air strikes again; the aim turns back to the other Drobble
// and Shift switches to it once the thrown one is at rest; a press held past a full charge launches the
// Drobble.
class CScriptedPlayer
{
public:
    CScriptedPlayer(CPlayerController& controller, CScriptedInput& input);

    // The input of update n; call once per update, in order, before the update runs.
    void Act(int nUpdate);
    std::vector<std::string> TakeNotes();

private:
    void NoteWhatHappened(int nUpdate);

    CPlayerController& m_Controller;
    CScriptedInput& m_Input;
    const void* m_pLastGroup = nullptr;
    int m_nLastMoves = 0;
    bool m_bSwitched = false;
    std::vector<std::string> m_Notes;
};
