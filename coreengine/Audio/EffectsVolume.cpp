/*
 * Holds the one effects volume that all callers share.
 */
#include "coreengine/Audio/EffectsVolume.h"

float gEffectsVolume = kDefaultEffectsVolume;
