#pragma once

// Windows that OpenGL draws into are made with an alpha channel where the display offers one: the
// OpenGL device can then keep a back buffer with alpha in the window itself and present it with a
// swap alone, instead of copying it there from an image of its own every frame.

#include <SDL2/SDL.h>

inline SDL_Window* CreateOpenGLWindow(const char* title, int x, int y, int width, int height, Uint32 flags)
{
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    if (SDL_Window* made = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL))
        return made;
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    return SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
}
