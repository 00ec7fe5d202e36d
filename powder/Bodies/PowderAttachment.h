#pragma once

class CBallAreaElement;
class CBallSpring;
class CPowderBall;

// The joint between two powder balls of one group: one spring, or two springs with two area
// elements. The springs and elements are ordinary physics records, registered with the world and
// listed in the group twice (with all its springs or elements, and with its attachment ones).
class CPowderAttachment
{
public:
    // Never null.
    CBallSpring* m_pSpring0 = nullptr;
    // Null in a one-spring joint.
    CBallSpring* m_pSpring1 = nullptr;
    // Two-spring joints only.
    CBallAreaElement* m_pElement0 = nullptr;
    CBallAreaElement* m_pElement1 = nullptr;
    CPowderBall* m_pPowder0 = nullptr;
    CPowderBall* m_pPowder1 = nullptr;
    // Set to 0 and -1 by the round spawner; nothing reads them.
    int m_nSpare = 0;
    float m_fSpare = -1.0f;
};
