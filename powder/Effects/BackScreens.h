#pragma once

// The level's LED background screens (the editor's background mode and stunt performance read
// them); built with the visual effects. The scene owns and deletes the object; the flash is virtual so
// that tests can note it.
class CBackScreens
{
public:
    CBackScreens() = default;
    virtual ~CBackScreens() = default;
    CBackScreens(const CBackScreens&) = delete;
    CBackScreens& operator=(const CBackScreens&) = delete;

    // Every screen flashes with the strength for the seconds.
    virtual void Flash(float fStrength, float fSeconds);
};
