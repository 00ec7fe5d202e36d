#pragma once

// Where a plain OpenGL yardstick's frames go. The display server copies every frame presented into a
// window it shows, where no other window covers it, and none presented into a hidden one: a yardstick
// for a frame the engine presents on screen presents into the engine's own window (the one the OpenGL
// context current at its start draws into) with a context of its own, so both pay the same copy.

struct SDL_Window;

namespace plaingl
{

enum class PlainWindow
{
    Hidden,
    OfCurrentContext
};

// A new hidden window of the given size, or the window of the current context; null when there is
// none. `owned` says whether the caller made the window and so destroys it.
SDL_Window* OpenWindow(const char* title, int width, int height, PlainWindow where, bool& owned);

} // namespace plaingl
