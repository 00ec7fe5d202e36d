#pragma once

// The game's side of a scripted run (RE_INPUT_SCRIPT): the script's input reaches the game window as
// a player's would (or the game's input tables directly when there is no window), the game ends on
// "quit" or a failed script, and the pictures the script asks for are saved from the frame presented.

class CGameManager;

// Starts the script for the game the manager runs; nothing without RE_INPUT_SCRIPT.
void StartGameInputScript(CGameManager& manager);
// Saves the pictures the script asked for in this frame; between the frame's draw and its present.
void SaveGameInputScriptShots();
