#include "powder/Scene/SceneSounds.h"

namespace
{
TSceneSoundPlayer gSceneSoundPlayer = nullptr;
} // namespace

TSceneSoundPlayer SetSceneSoundPlayer(TSceneSoundPlayer pfnPlayer)
{
    const TSceneSoundPlayer pfnPrevious = gSceneSoundPlayer;
    gSceneSoundPlayer = pfnPlayer;
    return pfnPrevious;
}

void PlaySceneSound(int nSoundId, float fVolumeFactor, float fPitch)
{
    if (gSceneSoundPlayer)
        gSceneSoundPlayer(nSoundId, fVolumeFactor, fPitch);
}
