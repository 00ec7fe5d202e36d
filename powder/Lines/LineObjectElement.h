#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/Physics/LineTrigger.h"

#include <string>

struct TXMLAttribute;

// ACAction values of a line object.
inline constexpr int kACActionNone = 0;
inline constexpr int kACActionToggle = 1;
inline constexpr int kACActionHold = 2;

// The attributes of one "LineObject" element of a map file, as read: names are compared without
// regard to case, the first of a repeated name counts, a missing attribute takes its default and an
// empty one its empty value (the same, except for Slide, whose mere presence counts).
struct TLineObjectElement
{
    String m_Name;
    String m_Visual;
    String m_Collision;
    String m_PivotAnimation;
    float m_fRadius = 0.0f;
    float m_fSFriction = 0.0f;
    float m_fDFriction = 0.0f;
    float m_fHitDamping = 0.0f;
    DynArray<int> m_StopFrames;
    int m_nRawFrames = 0;
    float m_fAnimationSpeed = 1.0f;
    int m_bSpiky = 0;
    float m_fGlue = 0.0f;
    float m_fBounce = 0.0f;
    int m_bSticky = 0;
    bool m_bSlide = false;
    int m_bTriggerOnly = 0;
    int m_bAnimated = 0;
    int m_bLoopAnim = 0;
    int m_bAnimateOnce = 0;
    int m_bAutoStartAnim = 1;
    int m_bMoveVideoWithPivot = 1;
    int m_nACAction = kACActionNone;
    float m_fHCenter = 0.0f;
    float m_fVCenter = 0.0f;
};

// Each reads one element; a value that should be a number and is not (or does not fit) fails the
// element with the reason in `problem`, so a damaged map is refused rather than built with zeros.
bool ReadLineObjectElement(const TXMLAttribute* pAttributes, int nCount, TLineObjectElement& element,
                           std::string& problem);
// A "Trigger" element: target Name, Action (Start, Stop, Toggle, else none), MinSize (at least 1),
// StillOnly (presence).
bool ReadTriggerElement(const TXMLAttribute* pAttributes, int nCount, TriggerAction& trigger,
                        std::string& problem);
