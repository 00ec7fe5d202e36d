#pragma once

// The in-game menu's overlay as the menu manager publishes it once per frame: whether it is opening
// and how far (the level grows by min(0.2, 2 x frame time) per frame while the pause menu opens). The
// scene slows its clock with it and, during clip playback, counts it as a pause.
struct TMenuOverlay
{
    int m_bOpening = 0;
    float m_fLevel = 0.0f;
};

extern TMenuOverlay gMenuOverlay;
