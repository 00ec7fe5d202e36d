#pragma once

// Moves of the leaderboards screen from stage to stage over the game manager's catalogue: the next
// or previous stage (across parts), the event a move lands on, and the board of that event. Stages
// with no playable event (training only) are passed over; a catalogue without any gives no board.

enum EEventPick : int
{
    // The stage's first playable event.
    EVENT_PICK_FIRST,
    // Its last playable event.
    EVENT_PICK_LAST,
    // The first of the given type (Freestyle also takes Combo Rush), else the first playable.
    EVENT_PICK_BY_TYPE,
};

struct TStageMove
{
    // The catalogue index of the board landed on; -1 when there is none.
    int nBoard = -1;
    // The move left the catalogue at either end (only when asked to stop there).
    bool bPastEnd = false;
};

// Playable (not training) events of the stage; 0 when there is no such stage.
int CountPlayableEvents(int nPart, int nStage);
// The event of the stage that the pick chooses; -1 when the stage has no playable event.
int PickStageEvent(int nPart, int nStage, EEventPick ePick, int nType);
// One stage on (nDirection 1) or back (-1) from the stage, over the parts; past either end of the
// catalogue it wraps, or with bStopAtEnds reports bPastEnd.
TStageMove MoveToStage(int nPart, int nStage, int nDirection, bool bStopAtEnds, EEventPick ePick, int nType);
// The first stage of the catalogue with a playable event, or the last.
TStageMove FirstStageBoard(EEventPick ePick, int nType);
TStageMove LastStageBoard(EEventPick ePick, int nType);
