#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::AnalyseContacts()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::CreateEmitter(std::uint32_t)
{
    // Placeholder while the group-life change is written in parallel.
}
