#pragma once

// Which score screen state 16 shows: the one of the finished event's type.

class CBaseMenu;

// Training (10), Master Shots (20) and Diz Eduvor Oruzivoz (40) have their own screens; Freestyle
// (30), Combo Rush (50) and every other type show the Freestyle screen; without a current event the
// plain score screen.
CBaseMenu* MakeScoreMenuOfEvent(int nState);
