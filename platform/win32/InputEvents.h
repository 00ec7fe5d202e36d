#pragma once

// The display's input events as window messages (see InputMessages.h). Private to the window
// services: the message pump hands every event it takes from the display to TranslateInputEvent.

#include "platform/win32/Window.h"

#include <SDL2/SDL.h>

namespace win32window
{

using PostFunction = void (*)(const MSG& message);

// Queues the messages of one display event through `post`; false when the event is no input, focus
// or paint event of a known window.
bool TranslateInputEvent(const SDL_Event& event, PostFunction post);

// The virtual-key code of a key (VirtualKeys.h), or 0 when it has none.
int VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode);

} // namespace win32window
