#pragma once

// Gives up a held reference to a COM-style object and forgets the object, so that a member released
// twice (by a reset and then by the destructor, say) is released once. Works with any type that has
// Release(), the engine's resource wrappers as well as the platform interfaces.
template <typename T> void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
