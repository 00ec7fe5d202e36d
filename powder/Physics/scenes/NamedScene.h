#pragma once

#include "powder/Physics/CollisionRules.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LayerFrame.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/PhysicsStepRules.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/SceneGroup.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class IAnimationSequence;

// A small level world for tests and benchmarks: a physics world over the default 1920 x 1080 layer
// with its grid (the layer grown by 50 units, 200 x 120 cells), bodies as scene groups, collision lines,
// stepped by the physics step every world steps with. Its rules are the physics without the game's:
// every body pushes the balls of every other body and collides with the lines; nothing binds to a line,
// nothing is collected, nothing sparks.
class CNamedScene final : public IPhysicsHost, public IPhysicsStepRules, public ICollisionRules
{
public:
    static constexpr float kDefaultStepTime = 1.0f / 600.0f;

    CNamedScene();
    ~CNamedScene() override;
    CNamedScene(const CNamedScene&) = delete;
    CNamedScene& operator=(const CNamedScene&) = delete;

    CSceneGroup* AddGroup();
    // A registered ball of radius r (density 1) in the group, or null when the ball pool is exhausted.
    CBasicBall* AddBall(CSceneGroup& group, const D3DXVECTOR2& vPos, float fRadius,
                        const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    // A registered spring at the balls' current distance; null when the pool is exhausted.
    CBallSpring* Connect(CBasicBall* pBall0, CBasicBall* pBall1, float fK, float fD);
    // A registered element at the triangle's current area; null when the pool is exhausted.
    CBallAreaElement* AddElement(CBasicBall* pBall0, CBasicBall* pBall1, CBasicBall* pBall2, float fK);
    // A collision line whose segments are registered in the grid.
    CLineObject* AddLine(const std::vector<D3DXVECTOR2>& points, float fRadius);
    // Takes over a line built elsewhere (a map's) and registers its segments in the grid.
    CLineObject* AdoptLine(std::unique_ptr<CLineObject> pLine);
    // Gives the line a running pivot animation (the scene's layer frame maps its keys).
    void Animate(CLineObject& line, IAnimationSequence* pSequence, bool bLoop);

    void Step();
    void Run(int nSteps);
    std::uint64_t PositionHash() const;

    // IPhysicsHost
    float GetStepTime() const override { return m_fStepTime; }
    float GetSceneTime() const override { return m_fSceneTime; }
    int GetGroupCount() const override { return static_cast<int>(m_Groups.size()); }
    IPhysicsGroup* GetGroup(int nIndex) const override
    {
        return m_Groups[static_cast<std::size_t>(nIndex)].get();
    }
    IPhysicsGroup* GetBallGroup(const CBasicBall& ball) const override;
    bool IsBombPowder(const CPowderBall*) const override { return false; }
    void OnBallUnstuck(CPowderBall*) override {}

    // IPhysicsStepRules: the groups' mean velocities before the solvers, as the game's groups keep them.
    void BeforeSolvers(IPhysicsGroup* pSolo) override;

    // ICollisionRules
    void BeginPass(TCollisionPassSetup& setup) override;
    TBallOwner DescribeOwner(const CBasicBall& ball) const override;
    TBallLineRules LineRulesFor(const CBasicBall& ball, const TBallOwner& owner) const override;
    void ApplyContactRun(const TContactRun&) override {}
    void OnPickupTouched(CBasicBall&, CBasicBall&) override {}
    void OnBombKnocked(CPowderBall*) override {}
    void OnSparks(CBasicBall&, CPowderBall*, float, const D3DXVECTOR2&) override {}

    CPowderPhysics& Physics() { return *m_pPhysics; }
    const CPowderPhysics& Physics() const { return *m_pPhysics; }
    GridHolder& Grid() { return *m_pGrid; }
    const TLayerFrame& Layer() const { return m_Layer; }
    CSceneGroup& Group(int nIndex) { return *m_Groups[static_cast<std::size_t>(nIndex)]; }
    CLineObject& Line(int nIndex) { return *m_Lines[static_cast<std::size_t>(nIndex)]; }
    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }

    float m_fStepTime = kDefaultStepTime;
    float m_fGravity = kStandardGravity;
    bool m_bContacts = true;
    float m_fSceneTime = 0.0f;

private:
    TLayerFrame m_Layer;
    std::unique_ptr<CPowderPhysics> m_pPhysics;
    std::unique_ptr<GridHolder> m_pGrid;
    std::unique_ptr<CPhysicsStep> m_pStep;
    std::vector<std::unique_ptr<CSceneGroup>> m_Groups;
    std::vector<std::unique_ptr<CLineObject>> m_Lines;
    // The same lines, as the step walks them.
    DynArray<CLineObject*> m_StepLines;
    // The body of every ball: balls of one body do not push each other.
    std::unordered_map<const CBasicBall*, int> m_BallGroups;
};
