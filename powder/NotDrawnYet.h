#pragma once

// Marks a load or draw of a neighbour of the level on screen that a later change of the game builds
// (HUD, sprites, billboards, level intro, tutorials, confetti, faces, bars, aim lines). Unlike a game
// rule that is missing, a missing picture does not stop the game: reaching one logs the name to
// "debug.txt" once and the caller goes on with a neutral value.
//
// Every use names the neighbour in one string literal, `NOT_DRAWN_YET("CGameHUD::Render")`, so
// scripts/list-stubs.sh and the stub-count test count them with the other stubs.

void ReportNotDrawnYet(const char* name);
// Whether a name has been reported (tests).
bool WasNotDrawnYetReported(const char* name);

#define NOT_DRAWN_YET(name) ReportNotDrawnYet(name)
