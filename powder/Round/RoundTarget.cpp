#include "powder/Round/RoundTarget.h"

#include "powder/NotBuiltYet.h"

const char* const gRoundTargetNames[kRoundTargetTypeCount] = {
    "_NO_TARGET_", "NumberOfRetries", "StuntCount", "ComboCount", "UTurn",        "AirStrike", "Slide",
    "LongShot",    "Split",           "RainyDay",   "Birdy",      "HelpfulNudge", "BlindShot", "Hammer"};

void CRoundTarget::Read(const TXMLAttribute*, int)
{
    NOT_BUILT_YET("CRoundTarget::Read");
}

void CRoundTarget::Write(CXMLWriter&) const
{
    NOT_BUILT_YET("CRoundTarget::Write");
}
