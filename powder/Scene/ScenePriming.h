#pragma once

class CGameScene;

// Draws the scene's passes once, off the screen, so that its first frames in play find the driver's
// shader variants made; a device that makes none is left alone. The scene must be the global one.
void PrimeShaderVariants(CGameScene& scene);
