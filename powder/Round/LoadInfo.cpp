#include "powder/Round/LoadInfo.h"

#include "powder/NotBuiltYet.h"

void AttachmentLoadInfo::Capture(const CPowderAttachment&)
{
    NOT_BUILT_YET("AttachmentLoadInfo::Capture");
}

void PropLoadInfo::Capture(const CPowderGroup&, int)
{
    NOT_BUILT_YET("PropLoadInfo::Capture");
}

void PowderLoadInfo::Capture(const CPowderBall&)
{
    NOT_BUILT_YET("PowderLoadInfo::Capture");
}

void GroupLoadInfo::Capture(const CPowderGroup&)
{
    NOT_BUILT_YET("GroupLoadInfo::Capture");
}
