#pragma once

// The level's LED background screens (the editor's background mode and stunt performance read
// them); built with the visual effects. The scene only owns and deletes the object.
class CBackScreens
{
public:
    CBackScreens() = default;
    virtual ~CBackScreens() = default;
    CBackScreens(const CBackScreens&) = delete;
    CBackScreens& operator=(const CBackScreens&) = delete;
};
