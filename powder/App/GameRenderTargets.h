#pragma once

// The game manager's render targets by their slot in m_apRenderTargets.
enum enGameRenderTarget
{
    // The menus are drawn into it in the front end; the scene's glow image in a stage.
    GAME_RT_FRONT_END_BACKGROUND = 0,
    // Half size: the focus blur's downsampled copy.
    GAME_RT_SMALL_BLUR = 1,
    // Half size: the blurred glow the final pass adds; the scene's small glow.
    GAME_RT_GLOW = 2,
    // Half size: scratch target of the blurs.
    GAME_RT_BLUR_TEMP = 3,
    // 1024 x 1024: the text objects' target.
    GAME_RT_SHARED_TEXT = 4,
    // Full size: the copy of the image the focus blur and the liquid ("Background") read.
    GAME_RT_SCENE_COPY = 5,
    GAME_RT_SNAPSHOT = 6,
    // Full size: the scene and the overlays are drawn into it; the final pass reads it.
    GAME_RT_MAIN_SCENE = 7,
};
