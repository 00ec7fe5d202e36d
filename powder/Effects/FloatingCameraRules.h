#pragma once

// Small rules the camera's operations share.

class CGameScene;

// The camera's distance in front of the level: 1000 on screens of 16:10 or wider, 1350 on narrower
// ones, plus the scene's "ExtraZoom".
float CameraDistanceForAspect(float fAspect);
// The game's fixed step (1/60 s), from the game manager when there is one.
float CameraFrameStep();
// The game manager's blur amount, which the camera lowers every frame and raises in its shots (a
// variable of its own when no game manager runs).
float& CameraBlurAmount();
// The scene records or plays a built-in clip (a how-to or cinematic clip, not a game clip of the
// whole level): the camera's shots stay out of it.
bool IsBuiltInClipRunning(const CGameScene& scene);
// The scene plays its last round.
bool IsInLastRound(const CGameScene& scene);
