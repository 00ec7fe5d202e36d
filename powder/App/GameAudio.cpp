/*
 * Holds one non-owning pointer to the installed sound, null until one is set.
 */
#include "powder/App/GameAudio.h"

namespace
{
IGameAudio* gGameAudio = nullptr;
} // namespace

IGameAudio* SetGameAudio(IGameAudio* pAudio)
{
    IGameAudio* previous = gGameAudio;
    gGameAudio = pAudio;
    return previous;
}

IGameAudio* GetGameAudio()
{
    return gGameAudio;
}
