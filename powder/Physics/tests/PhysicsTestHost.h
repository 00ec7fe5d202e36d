/*
 * Answers the physics code's questions from plain public fields, so a test sets up the scene by
 * writing them and afterwards reads the calls recorded in unstuck.
 */
#pragma once

#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/scenes/SceneGroup.h"

#include <set>
#include <vector>

// A host whose groups, clock and powder facts the test sets directly.
class CTestPhysicsHost final : public IPhysicsHost
{
public:
    float GetStepTime() const override { return fStepTime; }
    float GetSceneTime() const override { return fSceneTime; }
    int GetGroupCount() const override { return static_cast<int>(groups.size()); }
    // No range check: nIndex must lie between 0 and GetGroupCount() - 1.
    IPhysicsGroup* GetGroup(int nIndex) const override { return groups[static_cast<std::size_t>(nIndex)]; }
    // Scans the groups in order and returns the first that lists this very ball, compared by
    // address; null when none does.
    IPhysicsGroup* GetBallGroup(const CBasicBall& ball) const override
    {
        for (CSceneGroup* pGroup : groups)
        {
            for (const CBasicBall* pBall : pGroup->m_Balls)
            {
                if (pBall == &ball)
                    return pGroup;
            }
        }
        return nullptr;
    }
    bool IsBombPowder(const CPowderBall* pPowder) const override { return bombs.count(pPowder) != 0; }
    void OnBallUnstuck(CPowderBall* pPowder) override { unstuck.push_back(pPowder); }

    float fStepTime = 1.0f / 600.0f;
    float fSceneTime = 0.0f;
    std::vector<CSceneGroup*> groups;
    std::set<const CPowderBall*> bombs;
    std::vector<CPowderBall*> unstuck;
};
