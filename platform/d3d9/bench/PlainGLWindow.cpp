/*
 * Picks the window a yardstick draws into; `owned` is set before either branch returns, so it
 * holds a value even when the result is null.
 */
#include "platform/d3d9/bench/PlainGLWindow.h"

#include <SDL2/SDL.h>

namespace plaingl
{

SDL_Window* OpenWindow(const char* title, int width, int height, PlainWindow where, bool& owned)
{
    owned = where == PlainWindow::Hidden;
    if (!owned)
        return SDL_GL_GetCurrentWindow();
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

} // namespace plaingl
