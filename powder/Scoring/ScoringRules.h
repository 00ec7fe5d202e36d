#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CPowderBall;
class CStunt;

// Small rules the stunt tracker, the stunts and the scene's score share.

// The scene's time; 0 without a scene.
float SceneTimeNow();
// The current tracker's stunt multiplier; 1 without a scene or a tracker.
int StuntMultiplier();
// a + b limited to the int range: scores never wrap.
int SaturatingAdd(int a, std::int64_t b);
float DistanceSquared(const D3DXVECTOR2& a, const D3DXVECTOR2& b);
// Each of the four bytes moved halfway to 255 (the displayers' lightened palette colours).
std::uint32_t LightenHalfway(std::uint32_t dwColor);

// What a frame's end test says of an open stunt.
struct TStuntEndTest
{
    bool bFinished = false;
    // The countdown waits this frame.
    bool bPaused = false;
};

// With actors: finished once every actor's body has been removed and none keeps it open; paused while
// a present actor's group is spent or an actor keeps it open. Without actors: finished once every
// target has been removed (or there are none), except a Birdy.
TStuntEndTest TestStuntEnd(const CStunt& stunt);
