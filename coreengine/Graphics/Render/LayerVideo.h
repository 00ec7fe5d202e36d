#pragma once

// What graphics layers ask of a video player: exactly the video wrapper's operations they call, so
// the wrapper can stand behind this interface as it is (and tests can put a fake there). The layer
// owns its video and deletes it through this interface.

class CBaseEffect;
class CTextureHandle;

class CLayerVideo
{
public:
    virtual ~CLayerVideo() = default;

    // Moves the clock to that time (folded, wrapped or clamped by the play mode); shows nothing yet.
    virtual int SetTime(float seconds) = 0;
    // Advances the clock by one step when asked (and not paused), then shows the frame of that time.
    virtual int Update(int advance) = 0;
    // 0 plays once, 1 ping-pong, 2 loops; also clears the paused flag.
    virtual int SetPlayMode(unsigned mode) = 0;
    virtual int Pause() = 0;
    // Sets the plane textures of the current frame on the effect.
    virtual int BindTextures(CBaseEffect* pEffect) = 0;
    // The clip's picture size.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // The texture of the current frame (its first plane), or null.
    virtual CTextureHandle* GetFrameTexture() = 0;
    // Whether the clip has an alpha plane (drawn blended); players that cannot tell say no.
    virtual int HasAlpha() { return 0; }
};
