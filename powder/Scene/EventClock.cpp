/*
 * Caps an event's running time at its stop or limit and splits seconds into clock digits.
 */
#include "powder/Scene/EventClock.h"

#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

float EventRunTime(const CGameScene& scene)
{
    const float fLimit = scene.m_fAirStrikeTimeLimit;
    // FLT_MAX means no stop is recorded yet, so the limit caps the time.
    const float fStop = scene.m_fAirStrikeResult == FLT_MAX ? fLimit : scene.m_fAirStrikeResult;
    return std::min(scene.GetPlayTime(), fStop);
}

void SplitClockTime(float fSeconds, int& nMinutes, int& nSeconds, int& nHundredths)
{
    // 59.996 s rounds to 6000 and reads 1:00:00.
    const long centis = fSeconds > 0.0f ? std::lround(fSeconds * 100.0f) : 0;
    nMinutes = static_cast<int>(centis / 6000);
    nSeconds = static_cast<int>(centis / 100 % 60);
    nHundredths = static_cast<int>(centis % 100);
}
