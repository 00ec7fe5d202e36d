/*
 * Holds the one shared state and tests it for play.
 */
#include "powder/GUI/FrontEndState.h"

TFrontEndState gFrontEndState;

bool IsFrontEndPlaying()
{
    return gFrontEndState.nState == kFrontEndPlaying && !gFrontEndState.bMenuPending;
}
