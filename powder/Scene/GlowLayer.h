#pragma once

class CGameScene;

// Whether the scene's glow pass adds its main layer's picture (while the level intro has not risen
// far, at a detail above 0).
bool GlowsMainLayer(const CGameScene& scene);

// Whether the glow's blur reads the glow image straight into its first pass this frame (the
// downsample folded into it) rather than downsampling it first.
bool GlowBlurFoldsDownsample();
