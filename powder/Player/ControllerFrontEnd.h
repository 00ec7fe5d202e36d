#pragma once

// What the player controller asks of the front end and the player's settings: the game menu's input
// block and launch lock, the clip-playback overlay's aim hint, the mouse speed and whether a resting
// stick dims the cursor. The front end and the profile install it; without it nothing is blocked, the
// mouse speed is 1 and a resting stick dims the cursor.
class IControllerFrontEnd
{
public:
    virtual ~IControllerFrontEnd() = default;

    // The game menu takes the input: no gameplay input is read.
    virtual int IsInputBlocked() = 0;
    // The game menu forbids launches.
    virtual int IsLaunchLocked() = 0;
    // The clip-playback overlay stops showing its aim hint (a cinematic clip plays).
    virtual void ClearPlaybackAimHint() = 0;
    // The "MouseSpeed" setting: the factor of the mouse movement that turns the cursor.
    virtual float GetMouseSpeed() = 0;
    // A stick at rest dims the cursor and holds back a launch press.
    virtual int IsStickReleaseOn() = 0;
};

// Installs the front end (null removes it); returns the previous one.
IControllerFrontEnd* SetControllerFrontEnd(IControllerFrontEnd* pFrontEnd);
// The installed front end, or the defaults above.
IControllerFrontEnd& GetControllerFrontEnd();
