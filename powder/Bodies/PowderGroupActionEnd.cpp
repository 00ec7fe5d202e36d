#include "powder/Bodies/PowderGroup.h"

int CPowderGroup::CanLaunch() const
{
    // Placeholder while the group-life change is written in parallel.
    return 0;
}

int CPowderGroup::CanUseTalent9() const
{
    // Placeholder while the group-life change is written in parallel.
    return 0;
}

int CPowderGroup::CanUseTalent10() const
{
    // Placeholder while the group-life change is written in parallel.
    return 0;
}

int CPowderGroup::CanUseTalent11() const
{
    // Placeholder while the group-life change is written in parallel.
    return 0;
}

void CPowderGroup::CheckActionSpent()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::EndAction(int)
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::CheckLongShot()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::ReportSlideStunt()
{
    // Placeholder while the group-life change is written in parallel.
}
