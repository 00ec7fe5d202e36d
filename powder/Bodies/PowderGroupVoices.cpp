/*
 * Starts a group's sounds, either as one held voice that replaces the last one or as a one-off
 * that keeps no handle.
 */
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
constexpr float kLowestRate = 1e-6f;
constexpr float kHighestRate = 1000.0f;
constexpr float kRandomRateBase = 0.8f;
constexpr float kRandomRateSpread = 0.4f;
} // namespace

void CPowderGroup::PlayVoice(int nSoundId, float fRate)
{
    StopAndReleaseVoice(m_pVoice);
    // Negated so that a NaN rate also falls back to the random one, as 0 and 1000 do.
    if (!(fRate > kLowestRate && fRate < kHighestRate))
        fRate = kRandomRateBase + kRandomRateSpread * DCR_GetRandomUnit();
    m_pVoice = HoldSceneSound(nSoundId, 1.0f, fRate);
}

void CPowderGroup::PlayGroupSound(int nSoundId, float fVolume, float fPitchSpread)
{
    // A draw of 0.5 leaves the pitch at 1; with a spread of 0.2, a draw of 0 gives 0.9.
    PlaySceneSound(nSoundId, fVolume, 1.0f + fPitchSpread * (DCR_GetRandomUnit() - 0.5f));
}
