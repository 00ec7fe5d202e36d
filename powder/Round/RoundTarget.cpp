/*
 * Holds the names that tie target types to XML elements, for both reading and writing.
 */
#include "powder/Round/RoundTarget.h"

const char* const gRoundTargetNames[kRoundTargetTypeCount] = {
    "_NO_TARGET_", "NumberOfRetries", "StuntCount", "ComboCount", "UTurn",        "AirStrike", "Slide",
    "LongShot",    "Split",           "RainyDay",   "Birdy",      "HelpfulNudge", "BlindShot", "Hammer"};
