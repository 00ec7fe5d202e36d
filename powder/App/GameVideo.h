#pragma once

#include "coreengine/Templates/String.h"
#include "platform/win32/WinTypes.h"

// A video as the game manager plays it (the intro's rating card and logo, the title and front-end
// background, the media tables): the operations of the engine's video player that the game uses. The
// video playback installs a loader that opens players behind this interface; without one every open
// fails and the slots stay null, which every user tolerates.
class IGameVideo
{
public:
    // Play modes.
    static constexpr int kPlayOnce = 0;
    static constexpr int kPingPong = 1;
    static constexpr int kLoop = 2;

    virtual ~IGameVideo() = default;

    // The file name it was opened with.
    virtual const char* GetName() const = 0;
    // Seconds.
    virtual float GetTime() const = 0;
    virtual void SetTime(float fSeconds) = 0;
    virtual float GetDuration() const = 0;
    virtual int GetCurrentFrame() const = 0;
    // Also clears the paused flag.
    virtual void SetPlayMode(int nMode) = 0;
    virtual void Pause() = 0;
    virtual int IsPaused() const = 0;
    // Advances by speed x 1/60 s when not paused and bAdvance is set.
    virtual void Update(int bAdvance) = 0;
    // Draws the current frame into the screen rectangle (pixels).
    virtual void Render(const RECT& rect, float fOpacity) = 0;
    // The picture's ratio parameter: 1.0 after opening.
    virtual void SetRatio(float fRatio) = 0;
};

// Opens video files for the game manager's lookups.
class IGameVideoLoader
{
public:
    virtual ~IGameVideoLoader() = default;
    // A new player owned by the caller, or null when the file is no video the player can open. With
    // bPreload the whole stream is read into memory, else it streams; nOpenArg goes to the player.
    virtual IGameVideo* Open(const String& name, const String& path, int bPreload, int nOpenArg) = 0;
    // A second player on the same loaded video, or null.
    virtual IGameVideo* CreateInstance(IGameVideo* pSource) = 0;
};

// Installs the loader (null removes it); returns the previous one.
IGameVideoLoader* SetGameVideoLoader(IGameVideoLoader* pLoader);
IGameVideoLoader* GetGameVideoLoader();

// Starts the video from its beginning in play-once mode; nothing for null.
void StartVideoOnce(IGameVideo* pVideo);
// Whether a video has played to its end; a missing video counts as ended, so nothing waits for it.
bool HasVideoEnded(const IGameVideo* pVideo);
