#pragma once

// The scene owns many objects through plain pointers that later code tests for null: deleting one
// must leave its pointer cleared.
template <typename T> void DeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}
