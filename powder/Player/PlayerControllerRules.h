#pragma once

class CGameScene;
class CTextureHandle;

// What the player controller asks of the scene's clip state and of the game manager's tables.

// A clip of a round or an event (not a shared clip) is recorded or played back.
bool IsRoundClipRunning(const CGameScene& scene);
// A cinematic clip plays back.
bool IsCinematicPlayback(const CGameScene& scene);
// The scene records or plays a cinematic clip: groups with the override colour may be controlled.
bool IsCinematicScene(const CGameScene& scene);
// The game manager's control icon of that index; null when it has none.
CTextureHandle* GetControllerControlIcon(int nIcon);
