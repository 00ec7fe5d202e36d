#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

CPowderGroup* CPowderGroup::SplitOff(const DynArray<CPowderBall*>&)
{
    NOT_BUILT_YET("CPowderGroup::SplitOff");
    return nullptr;
}

int CPowderGroup::SplitIntoConnectedParts()
{
    NOT_BUILT_YET("CPowderGroup::SplitIntoConnectedParts");
    return 0;
}

void CPowderGroup::SplitByKind(int)
{
    NOT_BUILT_YET("CPowderGroup::SplitByKind");
}
