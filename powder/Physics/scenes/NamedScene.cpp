#include "powder/Physics/scenes/NamedScene.h"

#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/BallLineCollision.h"
#include "powder/Physics/BallPairContact.h"
#include "powder/Physics/scenes/PositionHash.h"

#include <cmath>

namespace
{

constexpr float kLevelMargin = 50.0f;
constexpr int kGridCellsX = 200;
constexpr int kGridCellsY = 120;

} // namespace

CNamedScene::CNamedScene() : m_pPhysics(std::make_unique<CPowderPhysics>())
{
    const D3DXVECTOR2 lo = m_Layer.vCentre - m_Layer.vHalfSize;
    const D3DXVECTOR2 hi = m_Layer.vCentre + m_Layer.vHalfSize;
    m_pGrid = std::make_unique<GridHolder>(lo.x - kLevelMargin, lo.y - kLevelMargin, hi.x + kLevelMargin,
                                           hi.y + kLevelMargin, kGridCellsX, kGridCellsY);
    m_pPhysics->SetHost(this);
    m_pPhysics->SetGrid(m_pGrid.get());
}

CNamedScene::~CNamedScene() = default;

CSceneGroup* CNamedScene::AddGroup()
{
    m_Groups.push_back(std::make_unique<CSceneGroup>());
    return m_Groups.back().get();
}

CBasicBall* CNamedScene::AddBall(CSceneGroup& group, const D3DXVECTOR2& vPos, float fRadius,
                                 const D3DXVECTOR2& vVelocity)
{
    CBasicBall* pBall = m_pPhysics->CreateBall(vPos, fRadius, 1.0f);
    if (!pBall)
        return nullptr;
    pBall->m_vVel = vVelocity;
    m_pPhysics->AddBall(pBall);
    m_pGrid->InsertBall(pBall, 1);
    group.m_Balls.Add(pBall);
    m_BallGroups[pBall] = &group;
    return pBall;
}

CBallSpring* CNamedScene::Connect(CBasicBall* pBall0, CBasicBall* pBall1, float fK, float fD)
{
    const D3DXVECTOR2 d = pBall0->m_vPos - pBall1->m_vPos;
    CBallSpring* pSpring = m_pPhysics->CreateSpring(pBall0, pBall1, std::sqrt(d.x * d.x + d.y * d.y), fK, fD);
    if (pSpring)
        m_pPhysics->AddSpring(pSpring);
    return pSpring;
}

CBallAreaElement* CNamedScene::AddElement(CBasicBall* pBall0, CBasicBall* pBall1, CBasicBall* pBall2,
                                          float fK)
{
    CBallAreaElement* pElement = m_pPhysics->CreateAreaElement(pBall0, pBall1, pBall2, fK, 0.0f);
    if (pElement)
        m_pPhysics->AddAreaElement(pElement);
    return pElement;
}

CLineObject* CNamedScene::AddLine(const std::vector<D3DXVECTOR2>& points, float fRadius)
{
    auto pLine = std::make_unique<CLineObject>();
    pLine->SetPoints(points.data(), static_cast<std::uint32_t>(points.size()), fRadius);
    pLine->RegisterSegments(*m_pGrid);
    m_Lines.push_back(std::move(pLine));
    return m_Lines.back().get();
}

void CNamedScene::Animate(CLineObject& line, IAnimationSequence* pSequence, bool bLoop)
{
    pSequence->SetPlayMode(bLoop ? IAnimationSequence::kPlayLoop : IAnimationSequence::kPlayOnce);
    line.m_bLoopAnim = bLoop ? 1 : 0;
    line.StartAnimation(pSequence, m_Layer);
    line.m_bAnimRunning = 1;
}

void CNamedScene::Step()
{
    for (auto& pLine : m_Lines)
        pLine->UpdateAnimation(m_fStepTime, m_pGrid.get());
    ApplyGravity();
    for (auto& pGroup : m_Groups)
        pGroup->UpdateVelocity();
    CPowderPhysics& physics = *m_pPhysics;
    physics.PadSolverArrays();
    physics.SolveSprings(0, physics.m_Springs.GetSize());
    physics.SolveAreaElements(0, physics.m_Elements.GetSize());
    if (m_bContacts)
        ApplyContacts();
    physics.IntegrateGroups(nullptr);
    m_fSceneTime += m_fStepTime;
}

void CNamedScene::Run(int nSteps)
{
    for (int i = 0; i < nSteps; ++i)
        Step();
}

std::uint64_t CNamedScene::PositionHash() const
{
    return HashBallPositions(*m_pPhysics);
}

void CNamedScene::ApplyGravity()
{
    for (CBasicBall* pBall : m_pPhysics->m_Balls)
        pBall->m_vForce = D3DXVECTOR2(0.0f, -m_fGravity * pBall->m_fMass);
}

void CNamedScene::ApplyContacts()
{
    for (CBasicBall* pBall : m_pPhysics->m_Balls)
        ApplyContactsToBall(*pBall);
}

// The collision pass of the game over one ball, without the game's rules: the cell of the sweep start
// gives the neighbours and the segments; a ball that touched no segment starts its next sweep where it
// is and rests on nothing.
void CNamedScene::ApplyContactsToBall(CBasicBall& ball)
{
    int cx = 0;
    int cy = 0;
    if (!m_pGrid->FindCell(ball.m_vPrevPos, cx, cy))
    {
        ball.m_vPrevPos = ball.m_vPos;
        return;
    }
    const GridCell& cell = m_pGrid->GetCell(cx, cy);
    PushFromNeighbours(ball, cell);
    if (CollideWithSegments(ball, cell))
        return;
    ball.m_vPrevPos = ball.m_vPos;
    ball.m_pRestLine = nullptr;
    ball.m_nRestIndex = -1;
}

const CSceneGroup* CNamedScene::BodyOf(const CBasicBall& ball) const
{
    const auto it = m_BallGroups.find(&ball);
    return it != m_BallGroups.end() ? it->second : nullptr;
}

void CNamedScene::PushFromNeighbours(CBasicBall& ball, const GridCell& cell)
{
    const CSceneGroup* pGroup = BodyOf(ball);
    for (int k = 0; k < cell.GetBallCount(); ++k)
    {
        const CBasicBall* pOther = cell.GetBall(k);
        if (BodyOf(*pOther) == pGroup)
            continue;
        const D3DXVECTOR2 d = ball.m_vPos - pOther->m_vPos;
        PushBallApart(ball, d, d.x * d.x + d.y * d.y, ball.m_fRadius + pOther->m_fRadius);
    }
}

bool CNamedScene::CollideWithSegments(CBasicBall& ball, const GridCell& cell)
{
    TBallLineRules rules;
    rules.fStepTime = m_fStepTime;
    rules.fSceneTime = m_fSceneTime;
    bool bTouched = false;
    for (int k = 0; k < cell.GetSegmentCount(); ++k)
    {
        TSegmentContact contact;
        if (CollideBallWithSegment(ball, cell.GetSegment(k), rules, contact))
            bTouched = true;
    }
    return bTouched;
}
