#include "powder/Overlays/TutorialElement.h"

#include "powder/NotBuiltYet.h"

void CTutorialElement::Deactivate()
{
    NOT_BUILT_YET("CTutorialElement::Deactivate");
}
