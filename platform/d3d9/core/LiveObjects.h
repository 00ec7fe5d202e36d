#pragma once

// Counts the stand-in's objects so tests can see that releasing to zero frees them.

#include "platform/win32/WinTypes.h"

namespace d3d9core
{

class CountedObject
{
public:
    CountedObject();
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

protected:
    ~CountedObject();
};

UINT LiveObjectCount();

} // namespace d3d9core
