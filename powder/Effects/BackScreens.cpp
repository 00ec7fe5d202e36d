#include "powder/Effects/BackScreens.h"

#include "powder/NotBuiltYet.h"

void CBackScreens::Flash(float, float)
{
    NOT_BUILT_YET("CBackScreens::Flash");
}
