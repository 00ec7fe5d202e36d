#pragma once

// The game's answers to the rendering layer (loading state, the level's scale, videos by name, the
// running time), installed by the booted game manager for its lifetime.
void InstallGameGraphicsServices();
// Puts the rendering layer's defaults back when the game's services are installed.
void RemoveGameGraphicsServices();
