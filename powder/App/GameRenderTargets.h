#pragma once

// The game manager's render targets by their slot in m_apRenderTargets.
enum enGameRenderTarget
{
    // The menus are drawn into it in the front end.
    GAME_RT_FRONT_END_BACKGROUND = 0,
    // Half size: the focus blur's downsampled copy.
    GAME_RT_SMALL_BLUR = 1,
    // Half size: the front end's blurred glow, which the final pass adds in the front end.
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
    // Half size: the scene's glow image, kept from frame to frame under its trail. The final image
    // sees it only blurred, so it is never drawn at full size.
    GAME_RT_GLOW_IMAGE = 8,
    // Quarter size: the glow image downsampled and blurred (through the work target), which the final
    // pass adds in a level and the next frame's trail reads.
    GAME_RT_GLOW_SMALL = 9,
    GAME_RT_GLOW_WORK = 10,
};
