/*
 * Hands the whole mix to SDL, which adds the samples in place and clips sums that overflow.
 */
#include "platform/xaudio2/bench/SdlMixComparator.h"

#include <SDL.h>

void SdlMixSigned16(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t bytes)
{
    SDL_MixAudioFormat(destination, source, AUDIO_S16SYS, bytes, SDL_MIX_MAXVOLUME);
}
