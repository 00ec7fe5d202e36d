#pragma once

// The game's sound, wired into the game: the game manager's sound seam, the level world's sound player
// and the game link of the sound code. Installed at the game's start (unless a sound seam is installed
// already) and removed at its end.

void InstallGameSound();
void RemoveGameSound();
