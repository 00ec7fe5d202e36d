/*
 * Tracks, per thread, the one holder whose draws are waiting, and changes holders without losing
 * draws.
 */
#include "coreengine/Graphics/HeldDraws.h"

constinit thread_local CHeldDraws* gHeldDraws = nullptr;

void HoldDraws(CHeldDraws& holder)
{
    // A holder that registers again keeps collecting; its own draws are not flushed.
    if (gHeldDraws != &holder)
        DrawHeldDraws();
    gHeldDraws = &holder;
}

void ForgetHeldDraws(const CHeldDraws& holder)
{
    if (gHeldDraws == &holder)
        gHeldDraws = nullptr;
}
