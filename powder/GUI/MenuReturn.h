#pragma once

// The two ways back from a screen that the pause menu or the main menu opened (the leaderboards
// screen, the show-off area): to the pause menu over the event it was left from, or to the main menu.

class GameMenu;

// The event the pause menu was left from is selected again, the pause state comes back with its
// opening clip and the front root travels to it.
void ReturnToPauseMenu(GameMenu& menu);
// The main menu, with the front root's travel back to it.
void ReturnToMainMenu(GameMenu& menu);
