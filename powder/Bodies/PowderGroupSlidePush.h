#pragma once

class CPowderGroup;

// While the group slides on a line with at least two balls resting on it, a push along the mean
// normal of their segments, in the direction the group moves along it: full between normal speeds of
// 400 and 900, ramping in from 300 and out towards 1000, none outside.
void PushAlongSlideLine(CPowderGroup& group);
