#pragma once

#include "coreengine/XML/SAXCallback.h"
#include "powder/Physics/PhysicsConstants.h"

// The game-wide physics and gameplay constants of "GameSetup.XML". Every value has the default the
// game runs with when no file sets it; a `GameSetup` element resets all of them before it applies
// its attributes, so the last element read wins whole.
struct TGameSetup
{
    float fPowderXScale = 1.0f;
    float fPowderXKCoef = 1.0f;
    // Magnitude of the downward pull (level units are y-up): the step applies -Gravity x mass.
    float fGravity = kStandardGravity;
    float fPowderAreaK = 400000.0f;
    float fPowderBaseK = 400000.0f;
    float fPowderBaseD = 2500.0f;
    float fPowderAttachK = 1000000.0f;
    float fPowderAttachD = 2500.0f;
    float fPowderBallRadius = 2.5f;
    float fPowderExplodeThreshold = 6.0f;
    float fPowderExplodeStrength = 120.0f;
    float fPowderExplodeDamping = 100.0f;
    float fPowderExplodeFlyGravity = 150.0f;
    float fPowderExplodeFlyTime = 1.0f;
    float fPowderExplodeFlyTimeSizeEffect = 0.0f;
    float fPowderExplodeFallTime = 0.7f;
    float fPowderExplodeFallTimeSizeEffect = 0.12f;
    // Parsed with the rest but always 200: the file's value has never been honoured.
    int nSlowMotionFrames = 200;
    float fMagnetRange = 400.0f;
    float fMagnetPower = 10000.0f;
    float fPushRange = 400.0f;
    float fPushPower = 10000.0f;
    float fPowerBarFillRate = 1.0f;
    float fPowerBarFlipCost = 0.2f;
};

inline constexpr int kForcedSlowMotionFrames = 200;

// Applies one `GameSetup` element: every constant back to its default, then each attribute found
// (names without regard to case, the first of a repeated name; an empty value keeps the default).
void ReadGameSetupElement(TGameSetup& setup, const TXMLAttribute* pAttributes, int nCount);
