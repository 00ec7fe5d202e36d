/*
 * Builds a small physics world in code and steps it in frames of m_nSubsteps steps. The simple
 * bodies go through one sequence: BeginBody takes the records, AddBodyBall and AddElement fill
 * them, and FinishBody or RegisterBody adds springs and lists the result with the scene; AddShape
 * leaves the building to the powder ball instead. Step is the single place where time advances,
 * and Run, RunFor and RunFrame all loop over it. The group mode chosen at construction decides
 * where groups are allocated and what happens at the start and end of each frame.
 */
#include "powder/scenes/CollisionScene.h"

#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/PhysicsUpdateHold.h"

#include <cmath>

namespace
{

constexpr int kPoolRecords = 600;
constexpr float kLevelWidth = 1920.0f;
constexpr float kLevelHeight = 1080.0f;
constexpr float kTwoPi = 6.2831853f;

float Distance(const CBasicBall& a, const CBasicBall& b)
{
    const D3DXVECTOR2 d = a.m_vPos - b.m_vPos;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Begins with the Object values. Slide overrides all three, while Spike keeps the grip and only
// adds its flag.
void ApplySurface(CLineObject& line, CCollisionScene::ESurface surface)
{
    line.m_fSFriction = 10.0f;
    line.m_fDFriction = 1.0f;
    line.m_bSticky = 1;
    if (surface == CCollisionScene::kSlide)
    {
        line.m_fSFriction = 0.0f;
        line.m_fDFriction = 0.0f;
        line.m_bSticky = 0;
    }
    if (surface == CCollisionScene::kSpike)
        line.m_bSpiky = 1;
}

} // namespace

namespace
{
std::unique_ptr<CPowderGroup> MakeLiveGroup()
{
    return std::make_unique<CPowderGroup>();
}

std::unique_ptr<CPowderGroup> MakePhysicsOnlyGroup()
{
    return std::make_unique<CPhysicsOnlyGroup>();
}
} // namespace

CCollisionScene::CCollisionScene(EGroups groups)
    : CCollisionScene(groups == kPhysicsOnly ? &MakePhysicsOnlyGroup : &MakeLiveGroup)
{
    // The delegated constructor leaves m_Frames at kLiveGroups, so the requested mode is stored
    // afterwards. Callers that pass their own factory keep that default.
    m_Frames = groups;
}

CCollisionScene::CCollisionScene(TGroupFactory pfnMakeGroup)
    : m_pfnMakeGroup(pfnMakeGroup), m_pScene(std::make_unique<CGameScene>())
{
    CGameScene& scene = *m_pScene;
    scene.m_PowderPool.Init(kPoolRecords, 1);
    scene.m_GroupPool.Init(kPoolRecords, 1);
    // The bounds reach 50 units past the 1920 x 1080 play area on each side, so a ball slightly
    // outside it still lies within the grid.
    scene.m_pGrid = new GridHolder(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120);
    scene.m_pPhysics->SetGrid(scene.m_pGrid);
    scene.m_pLevelData = &m_Level;
    // The play area is the level picture the grid covers (y up): bodies leave it below y 0.
    scene.m_fLeft = 0.0f;
    scene.m_fRight = kLevelWidth;
    scene.m_fBottom = 0.0f;
    scene.m_fTop = kLevelHeight;
    scene.m_fStepTime = kStepTime;
    scene.m_fSceneTime = 1.0f;
}

CCollisionScene::~CCollisionScene()
{
    // The records go back with the pools; the groups are not released one by one.
    m_pScene->m_Groups.Resize(0);
    m_pScene->m_Powders.Resize(0);
    // m_Level is a member of this object, so the scene's pointer to it is cleared before the scene
    // is destroyed.
    m_pScene->m_pLevelData = nullptr;
}

CCollisionPass& CCollisionScene::Pass()
{
    return m_pScene->m_pPhysicsStep->Pass();
}

CPhysicsStep& CCollisionScene::PhysicsStep()
{
    return *m_pScene->m_pPhysicsStep;
}

CPowderGroup* CCollisionScene::NewGroup()
{
    // Game frames give groups back to the scene's pool when they leave, so they come from it too.
    if (m_Frames == kGameFrames)
    {
        CPowderGroup* pGroup = m_pScene->m_GroupPool.Allocate(1);
        if (pGroup)
            pGroup->Reset();
        return pGroup;
    }
    // m_Groups owns the group and the caller only borrows it. Growth of the vector moves the
    // owning pointers, not the groups, so pointers returned earlier stay valid.
    m_Groups.push_back(m_pfnMakeGroup());
    m_Groups.back()->Reset();
    return m_Groups.back().get();
}

void CCollisionScene::DropNewGroup(CPowderGroup* pGroup)
{
    if (m_Frames == kGameFrames)
        m_pScene->m_GroupPool.Free(pGroup, 1);
    else
        DropNewGroup(pGroup);
}

CLineObject* CCollisionScene::AddLine(const std::vector<D3DXVECTOR2>& points, ESurface surface)
{
    auto* pLine = new CLineObject();
    pLine->SetPoints(points.data(), static_cast<std::uint32_t>(points.size()), kLineRadius);
    ApplySurface(*pLine, surface);
    m_pScene->AddLineObject(pLine);
    return pLine;
}

// The points run from right to left because a line's front is its right-hand side: heading towards
// -x with y up, that side faces up. AddCeiling reverses the order to face down.
CLineObject* CCollisionScene::AddFloor(float x0, float x1, float y, ESurface surface)
{
    return AddLine({D3DXVECTOR2(x1, y), D3DXVECTOR2(x0, y)}, surface);
}

CLineObject* CCollisionScene::AddCeiling(float x0, float x1, float y, ESurface surface)
{
    return AddLine({D3DXVECTOR2(x0, y), D3DXVECTOR2(x1, y)}, surface);
}

CLineObject* CCollisionScene::AddBox(float x0, float y0, float x1, float y1)
{
    // Counter-clockwise with y up: the front of every edge (its right-hand side) faces out.
    return AddLine({D3DXVECTOR2(x0, y1), D3DXVECTOR2(x0, y0), D3DXVECTOR2(x1, y0), D3DXVECTOR2(x1, y1),
                    D3DXVECTOR2(x0, y1)});
}

CCollisionScene::TBody CCollisionScene::BeginBody(int nJellyType)
{
    CGameScene& scene = *m_pScene;
    TBody body{scene.m_PowderPool.Allocate(1), NewGroup()};
    body.pPowder->Reset();
    body.pPowder->m_nJellyType = nJellyType;
    body.pPowder->m_pGroup = body.pGroup;
    body.pGroup->m_nJellyType = nJellyType;
    return body;
}

// Each ball is listed with the scene and with its powder ball. Its index in the powder ball's list
// is the order of adding, which the ring, grid and mesh builders rely on when they pick corners
// for elements.
CBasicBall* CCollisionScene::AddBodyBall(TBody& body, const D3DXVECTOR2& vPos, float fRadius,
                                         const D3DXVECTOR2& vVelocity)
{
    CBasicBall* pBall = m_pScene->m_pPhysics->CreateBall(vPos, fRadius, 1.0f);
    pBall->m_vVel = vVelocity;
    pBall->m_pPowder = body.pPowder;
    m_pScene->AddBasicBall(pBall);
    body.pPowder->m_Balls.Add(pBall);
    return pBall;
}

void CCollisionScene::AddElement(TBody& body, CBasicBall* pA, CBasicBall* pB, CBasicBall* pC)
{
    CPowderPhysics& physics = *m_pScene->m_pPhysics;
    CBallAreaElement* pElement = physics.CreateAreaElement(pA, pB, pC, m_pScene->m_Setup.fPowderAreaK, 0.0f);
    physics.AddAreaElement(pElement);
    body.pPowder->m_Elements.Add(pElement);
}

// Joins every pair of balls once, since j starts after i: 8 balls get 8 * 7 / 2 = 28 springs. Each
// is created with the current distance between its balls, so all balls must be in place before
// this call.
CPowderGroup* CCollisionScene::FinishBody(TBody& body)
{
    CGameScene& scene = *m_pScene;
    CPowderPhysics& physics = *scene.m_pPhysics;
    const TGameSetup& setup = scene.m_Setup;
    DynArray<CBasicBall*>& balls = body.pPowder->m_Balls;
    for (int i = 0; i < balls.GetSize(); ++i)
    {
        for (int j = i + 1; j < balls.GetSize(); ++j)
        {
            CBallSpring* pSpring = physics.CreateSpring(balls[i], balls[j], Distance(*balls[i], *balls[j]),
                                                        setup.fPowderBaseK, setup.fPowderBaseD);
            physics.AddSpring(pSpring);
            body.pPowder->m_Springs.Add(pSpring);
        }
    }
    return RegisterBody(body);
}

// Takes the ball count from the list as it stands, so it must come after the last AddBodyBall. The
// group receives the powder ball before its kinds are counted and before the scene's pressure and
// ball list are brought up to date.
CPowderGroup* CCollisionScene::RegisterBody(TBody& body)
{
    CGameScene& scene = *m_pScene;
    body.pPowder->m_dwNumBalls = static_cast<std::uint32_t>(body.pPowder->m_Balls.GetSize());
    // The group lists the body's records and its mass as the game's groups do.
    body.pGroup->AddPowderBall(body.pPowder);
    body.pGroup->CountPowderKinds();
    scene.m_Powders.Add(body.pPowder);
    scene.m_Groups.Add(body.pGroup);
    scene.UpdateGroupPressure(1);
    scene.RebuildBallList();
    return body.pGroup;
}

CPowderGroup* CCollisionScene::AddRingBody(const D3DXVECTOR2& vCentre, int nJellyType, int nRing,
                                           float fCentreRadius, const D3DXVECTOR2& vVelocity)
{
    TBody body = BeginBody(nJellyType);
    CBasicBall* pCentre = AddBodyBall(body, vCentre, fCentreRadius, vVelocity);
    // Ring balls touching each other: their centres lie r / sin(pi / n) from the middle.
    const float fDistance =
        nRing >= 3 ? kBallRadius / std::sin(kTwoPi / 2.0f / static_cast<float>(nRing)) : 0.0f;
    // Ball k = 0 sits straight below the centre, and the rest follow counter-clockwise with y up.
    // For six balls the distance is 2.5 / sin(30 degrees) = 5, which puts neighbours 5 apart,
    // exactly two radii.
    for (int k = 0; k < nRing; ++k)
    {
        const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(nRing);
        AddBodyBall(body, vCentre + D3DXVECTOR2(std::sin(a), -std::cos(a)) * fDistance, kBallRadius,
                    vVelocity);
    }
    // The centre has index 0 and the ring 1 to nRing, so k % nRing + 1 is the next ring ball with
    // wrap-around: in a ring of 7, ball 6 pairs with 7 and ball 7 with 1. Fewer than three ring
    // balls form no closed ring and get no elements.
    for (int k = 1; k <= nRing && nRing >= 3; ++k)
        AddElement(body, pCentre, body.pPowder->m_Balls[k], body.pPowder->m_Balls[k % nRing + 1]);
    return FinishBody(body);
}

CPowderGroup* CCollisionScene::AddGridBody(const D3DXVECTOR2& vCentre, int nJellyType, int nRows,
                                           int nColumns, const D3DXVECTOR2& vVelocity)
{
    TBody body = BeginBody(nJellyType);
    const float fSpacing = 2.0f * kBallRadius;
    // Half the grid's extent is taken off, so that vCentre is the middle of the ball centres: 3
    // columns span 10 units and start 5 to the left.
    const D3DXVECTOR2 corner = vCentre - D3DXVECTOR2(static_cast<float>(nColumns - 1) * fSpacing * 0.5f,
                                                     static_cast<float>(nRows - 1) * fSpacing * 0.5f);
    for (int i = 0; i < nRows; ++i)
    {
        for (int j = 0; j < nColumns; ++j)
        {
            const D3DXVECTOR2 offset(static_cast<float>(j) * fSpacing, static_cast<float>(i) * fSpacing);
            AddBodyBall(body, corner + offset, kBallRadius, vVelocity);
        }
    }
    DynArray<CBasicBall*>& balls = body.pPowder->m_Balls;
    // Balls were added row by row, so row i starts at i * nColumns.
    auto at = [&](int i, int j) { return balls[i * nColumns + j]; };
    for (int i = 0; i + 1 < nRows; ++i)
    {
        for (int j = 0; j + 1 < nColumns; ++j)
        {
            // Splits the cell along the diagonal from (i, j) to (i + 1, j + 1); both triangles run
            // counter-clockwise with y up.
            AddElement(body, at(i, j), at(i, j + 1), at(i + 1, j + 1));
            AddElement(body, at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    return FinishBody(body);
}

CPowderGroup* CCollisionScene::AddMeshBody(const std::vector<D3DXVECTOR2>& points,
                                           const std::vector<std::array<int, 3>>& triangles, int nJellyType,
                                           const D3DXVECTOR2& vVelocity)
{
    TBody body = BeginBody(nJellyType);
    for (const D3DXVECTOR2& point : points)
        AddBodyBall(body, point, kBallRadius, vVelocity);
    DynArray<CBasicBall*>& balls = body.pPowder->m_Balls;
    CPowderPhysics& physics = *m_pScene->m_pPhysics;
    const TGameSetup& setup = m_pScene->m_Setup;
    for (const std::array<int, 3>& t : triangles)
    {
        AddElement(body, balls[t[0]], balls[t[1]], balls[t[2]]);
        for (int k = 0; k < 3; ++k)
        {
            CBasicBall* pA = balls[t[k]];
            CBasicBall* pB = balls[t[(k + 1) % 3]];
            // An edge shared by two triangles comes up twice but must get one spring, or it would
            // be twice as stiff. Two triangles with a common edge end up with 5 springs, not 6.
            if (pA->FindSpringTo(pB))
                continue;
            CBallSpring* pSpring =
                physics.CreateSpring(pA, pB, Distance(*pA, *pB), setup.fPowderBaseK, setup.fPowderBaseD);
            physics.AddSpring(pSpring);
            body.pPowder->m_Springs.Add(pSpring);
        }
    }
    // Goes straight to RegisterBody, because FinishBody would add a spring between every pair of
    // balls and stiffen the mesh.
    return RegisterBody(body);
}

// The powder ball fills both records itself in BuildShapeInto, so RegisterBody is not used here
// and only the ball list is rebuilt. The result is null when the powder pool is exhausted, so
// callers must check it.
CPowderGroup* CCollisionScene::AddShape(const D3DXVECTOR2& vCentre, int nJellyType, int nShapeKind,
                                        const D3DXVECTOR2& vVelocity)
{
    CGameScene& scene = *m_pScene;
    CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
    if (!pPowder)
        return nullptr;
    pPowder->Reset();
    CPowderGroup* pGroup = NewGroup();
    if (!pGroup || !pPowder->BuildShapeInto(*pGroup, vCentre, vVelocity, nJellyType, nShapeKind, 0))
    {
        if (pGroup)
            DropNewGroup(pGroup);
        scene.m_PowderPool.Free(pPowder, 1);
        return nullptr;
    }
    scene.RebuildBallList();
    return pGroup;
}

CPowderGroup* CCollisionScene::AddBomb(const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity)
{
    return AddShape(vCentre, JELLY_BOMB, kShapeBar, vVelocity);
}

CPowderGroup* CCollisionScene::AddDrobble(const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity)
{
    return AddShape(vCentre, JELLY_DROBBLE, kShapeRing7, vVelocity);
}

CPowderGroup* CCollisionScene::AddSingleBall(const D3DXVECTOR2& vPos, int nJellyType,
                                             const D3DXVECTOR2& vVelocity)
{
    // With no ring the centre is the whole body, without springs or elements.
    return AddRingBody(vPos, nJellyType, 0, kBallRadius, vVelocity);
}

void CCollisionScene::Step()
{
    // Tests the count before this step, and bLastOfFrame tests it after. With 8 substeps, the call
    // that finds 0 begins a frame and the call that raises the count to 8 ends it.
    if (m_nSteps++ % m_pScene->m_nSubsteps == 0)
        BeginFrame();
    // As in the game, only the frame's last step stores the element areas.
    const bool bLastOfFrame = m_nSteps % m_pScene->m_nSubsteps == 0;
    m_pScene->m_pPhysics->SetAreasWanted(bLastOfFrame);
    m_pScene->StepPhysics(nullptr);
    // Back to true after each step, so areas are left out only while an earlier step of a frame
    // runs.
    m_pScene->m_pPhysics->SetAreasWanted(true);
    if (bLastOfFrame)
        EndFrame();
}

void CCollisionScene::BeginFrame()
{
    if (m_Frames == kGameFrames)
        m_pScene->BeginGameFrame();
    else
        m_pScene->BeginPhysicsFrame();
}

// Physics-only groups get no work here, although their frames begin in the same way as those of
// live groups.
void CCollisionScene::EndFrame()
{
    if (m_Frames == kGameFrames)
        m_pScene->EndGameFrame();
    else if (m_Frames == kLiveGroups)
        m_pScene->AnalyseGroupContacts();
}

void CCollisionScene::RunFrame()
{
    // Whole frames only: a frame begun by Step is finished first.
    while (m_nSteps % m_pScene->m_nSubsteps != 0)
        Step();
    // The count is now a multiple of m_nSubsteps, so this run covers exactly one frame. After 3
    // steps of 8, the loop above takes 5 and this takes 8 more.
    Run(m_pScene->m_nSubsteps);
}

void CCollisionScene::Run(int nSteps)
{
    // The scene knows that nSteps steps follow one another.
    const CPhysicsUpdateHold hold(*m_pScene->m_pPhysicsStep, Balls().GetSize());
    for (int i = 0; i < nSteps; ++i)
        Step();
}

void CCollisionScene::RunFor(float fSeconds)
{
    // Rounds to the nearest step, since a quotient just below a whole number would lose one if cut
    // off. Half a second is 300 steps, which with 8 substeps stops in the middle of a frame.
    Run(static_cast<int>(std::lround(fSeconds / kStepTime)));
}

float CCollisionScene::MaxBallSpeed()
{
    // Stays 0 when there are no balls.
    float fMax = 0.0f;
    for (CBasicBall* pBall : Balls())
        fMax =
            std::fmax(fMax, std::sqrt(pBall->m_vVel.x * pBall->m_vVel.x + pBall->m_vVel.y * pBall->m_vVel.y));
    return fMax;
}
