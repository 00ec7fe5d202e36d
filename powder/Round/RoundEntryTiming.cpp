#include "powder/Round/RoundEntryTiming.h"

#include "coreengine/math/Random.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{
struct TDelayRange
{
    float fSpread;
    float fBase;
};

constexpr TDelayRange kRepeatedAttempt{0.02f, 0.01f};
constexpr TDelayRange kAirStrikeMode{0.05f, 0.025f};
constexpr TDelayRange kOtherModes{0.2f, 0.05f};

// A clip that records or plays its own run (not a shared one) keeps the first attempt's pace.
bool IsRoundClipRunning(const CGameScene& scene)
{
    return (scene.m_bRecording || scene.m_bPlaying) && !scene.m_bSharedClip;
}
} // namespace

float NextEntryDelay(const CGameScene& scene)
{
    const float r = DCR_GetCountedRandomUnit();
    TDelayRange range = kOtherModes;
    if (scene.m_anAttemptCounters[kAttemptCounter] != 0 && !IsRoundClipRunning(scene))
        range = kRepeatedAttempt;
    else if (scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        range = kAirStrikeMode;
    return r * range.fSpread + range.fBase;
}
