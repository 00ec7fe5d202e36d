#pragma once

#include "powder/App/GameLevelData.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/PhysicsOnlyGroup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A level world with the default 1920 x 1080 grid, lines, and bodies (the game's shape builders, or
// simple ones built straight from the physics records), stepped by the game's own physics step
// (CGameScene::StepPhysics). By default its bodies are held in groups without the per-step rules of
// states, actions and slides, so what the tests see is the physics and the contact rules. With live
// groups they are the game's own groups, and every game update ends with their contact analysis; with
// game frames every update is the headless game frame besides (the merge pass before the steps; bomb
// chains, powder balls' frames and the loss bookkeeping after them).
class CCollisionScene
{
public:
    static constexpr float kStepTime = 1.0f / 600.0f;
    static constexpr float kBallRadius = 2.5f;
    static constexpr float kLineRadius = 1.0f;

    enum EGroups
    {
        kPhysicsOnly,
        kLiveGroups,
        kGameFrames
    };

    explicit CCollisionScene(EGroups groups = kPhysicsOnly);
    // Bodies held in groups the factory makes (benchmarks that switch rules on and off), stepped as
    // live groups.
    using TGroupFactory = std::unique_ptr<CPowderGroup> (*)();
    explicit CCollisionScene(TGroupFactory pfnMakeGroup);
    ~CCollisionScene();
    CCollisionScene(const CCollisionScene&) = delete;
    CCollisionScene& operator=(const CCollisionScene&) = delete;

    // Surfaces as the line loader makes them: Object (sticky, SFriction 10, DFriction 1), Slide (not
    // sticky, no friction), Spike (an Object that pops Drobbles).
    enum ESurface
    {
        kObject,
        kSlide,
        kSpike
    };
    CLineObject* AddLine(const std::vector<D3DXVECTOR2>& points, ESurface surface = kObject);
    // A floor from x0 to x1 at height y, facing up; a ceiling facing down.
    CLineObject* AddFloor(float x0, float x1, float y, ESurface surface = kObject);
    CLineObject* AddCeiling(float x0, float x1, float y, ESurface surface = kObject);
    // A closed box outline facing outward (a solid platform).
    CLineObject* AddBox(float x0, float y0, float x1, float y1);

    // Simple bodies: one group holding one powder ball, every pair of balls joined by a spring (the
    // scene's PowderBaseK and PowderBaseD). A ring of nRing balls of radius 2.5 touching each other
    // around a centre ball of radius fCentreRadius, with the triangles of the centre and each ring edge
    // as area elements (nRing 0: the centre alone).
    CPowderGroup* AddRingBody(const D3DXVECTOR2& vCentre, int nJellyType, int nRing, float fCentreRadius,
                              const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    // nRows x nColumns balls of radius 2.5, 5 apart, with two area elements per cell.
    CPowderGroup* AddGridBody(const D3DXVECTOR2& vCentre, int nJellyType, int nRows, int nColumns,
                              const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    // A meshed body as the editor makes Drobbles: balls of radius 2.5 at the points, the triangles (point
    // indices, counter-clockwise) as area elements, and springs along the triangles' edges only.
    CPowderGroup* AddMeshBody(const std::vector<D3DXVECTOR2>& points,
                              const std::vector<std::array<int, 3>>& triangles, int nJellyType,
                              const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    // The game's bodies from the shape builders: the 12-ball bomb bar and the 8-ball Drobble ring.
    static constexpr int kShapeRing7 = 0;
    static constexpr int kShapeBar = 2;
    CPowderGroup* AddShape(const D3DXVECTOR2& vCentre, int nJellyType, int nShapeKind,
                           const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    CPowderGroup* AddBomb(const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    CPowderGroup* AddDrobble(const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity = D3DXVECTOR2());
    CPowderGroup* AddSingleBall(const D3DXVECTOR2& vPos, int nJellyType,
                                const D3DXVECTOR2& vVelocity = D3DXVECTOR2());

    // One physics step of the game. Every 8th step begins a game update first (clock, flip dip, ball
    // list) and ends it with the groups' contact analysis, so that 8 steps are the physics of one
    // update exactly as the scene runs it (only its last step stores the element areas).
    void Step();
    void Run(int nSteps);
    void RunFor(float fSeconds);
    // One game update: the rest of a begun one first, then a whole one, step by step.
    void RunFrame();

    CGameScene& Scene() { return *m_pScene; }
    CCollisionPass& Pass();
    CPhysicsStep& PhysicsStep();
    DynArray<CBasicBall*>& Balls() { return m_pScene->m_pPhysics->m_Balls; }
    float MaxBallSpeed();

private:
    struct TBody
    {
        CPowderBall* pPowder;
        CPowderGroup* pGroup;
    };
    // Null when the scene's group pool is exhausted (game frames).
    CPowderGroup* NewGroup();
    // Takes back the group NewGroup made last.
    void DropNewGroup(CPowderGroup* pGroup);
    void BeginFrame();
    void EndFrame();
    TBody BeginBody(int nJellyType);
    CBasicBall* AddBodyBall(TBody& body, const D3DXVECTOR2& vPos, float fRadius,
                            const D3DXVECTOR2& vVelocity);
    void AddElement(TBody& body, CBasicBall* pA, CBasicBall* pB, CBasicBall* pC);
    CPowderGroup* FinishBody(TBody& body);
    // Lists the body with the scene once its springs are made.
    CPowderGroup* RegisterBody(TBody& body);

    // Declared before the scene: the groups outlive it, so the scene's teardown never sees them.
    std::vector<std::unique_ptr<CPowderGroup>> m_Groups;
    TGroupFactory m_pfnMakeGroup = nullptr;
    EGroups m_Frames = kLiveGroups;
    // The level description the scene's clock reads its speed from.
    CGameLevelData m_Level;
    std::unique_ptr<CGameScene> m_pScene;
    // Steps taken; a game update begins before every 8th.
    int m_nSteps = 0;
};
