#pragma once

#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LayerFrame.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/SceneGroup.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class IAnimationSequence;

// A small level world for tests and benchmarks: a physics world over the default 1920 x 1080 layer
// with its grid (the layer grown by 50 units, 200 x 120 cells), bodies as scene groups, collision lines,
// and a fixed step in the order the game runs it (line animations, gravity, springs, areas, contacts,
// integration). Contacts are the game's responses without its rules: every ball is pushed away from the
// balls of other bodies in the cell of its sweep start and collides with that cell's segments; nothing
// binds to a line.
class CNamedScene final : public IPhysicsHost
{
public:
    static constexpr float kDefaultStepTime = 1.0f / 600.0f;
    static constexpr float kDefaultGravity = 980.0f;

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
    bool IsBombPowder(const CPowderBall*) const override { return false; }
    void OnBallUnstuck(CPowderBall*) override {}

    CPowderPhysics& Physics() { return *m_pPhysics; }
    const CPowderPhysics& Physics() const { return *m_pPhysics; }
    GridHolder& Grid() { return *m_pGrid; }
    const TLayerFrame& Layer() const { return m_Layer; }
    CSceneGroup& Group(int nIndex) { return *m_Groups[static_cast<std::size_t>(nIndex)]; }
    CLineObject& Line(int nIndex) { return *m_Lines[static_cast<std::size_t>(nIndex)]; }
    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }

    float m_fStepTime = kDefaultStepTime;
    float m_fGravity = kDefaultGravity;
    bool m_bContacts = true;
    float m_fSceneTime = 0.0f;

private:
    void ApplyGravity();
    void ApplyContacts();
    void ApplyContactsToBall(CBasicBall& ball);
    void PushFromNeighbours(CBasicBall& ball, const GridCell& cell);
    const CSceneGroup* BodyOf(const CBasicBall& ball) const;
    bool CollideWithSegments(CBasicBall& ball, const GridCell& cell);

    TLayerFrame m_Layer;
    std::unique_ptr<CPowderPhysics> m_pPhysics;
    std::unique_ptr<GridHolder> m_pGrid;
    std::vector<std::unique_ptr<CSceneGroup>> m_Groups;
    std::vector<std::unique_ptr<CLineObject>> m_Lines;
    // The body of every ball: balls of one body do not push each other.
    std::unordered_map<const CBasicBall*, const CSceneGroup*> m_BallGroups;
};
