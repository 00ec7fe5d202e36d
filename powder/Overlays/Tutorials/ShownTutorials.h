#pragma once

class CGameScene;

// The scene's shown tutorial elements, faded and drawn in the three places of its frame.

// Before drawing: the current round's elements fade in by 8 a frame (out while a popup or the action
// camera holds the player's eye; tip bubbles always in), another round's fade out and go at 8 or
// less; changed texts are redrawn.
void FadeShownTutorials(CGameScene& scene);
// The main layer pass: signs, barriers and enforcers, pictures first.
void RenderShownSigns(CGameScene& scene);
// The scene's render: bubbles and HUD tips.
void RenderShownBubbles(CGameScene& scene);
// The glow pass: the bubbles' bodies in black, so no glow shows through them.
void RenderShownBubbleOverlays(CGameScene& scene);
