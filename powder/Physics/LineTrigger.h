#pragma once

#include "coreengine/Templates/String.h"

#include <cfloat>

class CLineObject;

// A trigger record of a collision line, kept as loaded: the running game never fires triggers.
struct TriggerAction
{
    static constexpr int kActionNone = 0;
    static constexpr int kActionStart = 1;
    static constexpr int kActionStop = 2;
    static constexpr int kActionToggle = 3;

    // Name of the line object the trigger acts on, and that object once resolved.
    String m_TargetName;
    CLineObject* m_pTriggerObj = nullptr;
    int m_nAction = kActionNone;
    // Scene time of the last firing; -FLT_MAX once parsed.
    float m_fLastFireTime = -FLT_MAX;
    int m_nMinSize = 0;
    int m_bStillOnly = 1;
};
