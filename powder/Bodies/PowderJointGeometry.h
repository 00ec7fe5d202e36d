#pragma once

class CBallAreaElement;
class CBallSpring;
class CBasicBall;
class CPowderPhysics;
struct TGameSetup;

// Where a joint between two touching bodies goes: ball a of one body, ball b of the other, and the far
// pair E (beside a on its body's outline) and F (beside b on its own), chosen on the side where the
// two outlines lie closer. The quad a-E-F-b is filled by two counter-clockwise area elements.
struct TJointCorners
{
    CBasicBall* pA = nullptr;
    CBasicBall* pB = nullptr;
    CBasicBall* pE = nullptr;
    CBasicBall* pF = nullptr;
    // The balls of the two elements in winding order; the first holds a, b and E, the second b, E, F.
    CBasicBall* apElement0[3] = {};
    CBasicBall* apElement1[3] = {};
};

// The joint's records: spring a-b, spring E-F and the two elements, not registered with the world.
struct TJointRecords
{
    CBallSpring* pSpring0 = nullptr;
    CBallSpring* pSpring1 = nullptr;
    CBallAreaElement* pElement0 = nullptr;
    CBallAreaElement* pElement1 = nullptr;
};

// False when a or b lacks an outline neighbour on either side (elements a merge added do not count).
bool FindJointCorners(CBasicBall& a, CBasicBall& b, TJointCorners& corners);
// The joint fits the bodies as they lie: both elements wound counter-clockwise with about the area a
// joint of touching balls has, a and b touching, E and F touching, each within 20 %. A missing body
// spring from a to E or from b to F fails the test.
bool IsJointShapeSound(const TJointCorners& corners);
// Takes the four records from the world's pools, with stiffness and damping of the setup scaled by
// fStrength and the elements marked as joint elements. False, with nothing taken, when a pool is dry.
bool TakeJointRecords(CPowderPhysics& physics, const TGameSetup& setup, const TJointCorners& corners,
                      float fStrength, TJointRecords& records);
