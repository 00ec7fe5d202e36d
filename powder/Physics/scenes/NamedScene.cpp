#include "powder/Physics/scenes/NamedScene.h"

#include "powder/Physics/AnimationSequence.h"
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

// A penalty along the contact normal, with viscous friction along the segment, against every segment
// of the cell of the ball's sweep start, from the segment's front only. A touching ball's next sweep
// starts in front of the segment it touched (so a deep ball is still pushed out), any other ball's at
// its position.
void CNamedScene::ApplyContactsToBall(CBasicBall& ball)
{
    int cx = 0;
    int cy = 0;
    D3DXVECTOR2 vNextSweepStart = ball.m_vPos;
    if (m_pGrid->FindCell(ball.m_vPrevPos, cx, cy))
    {
        const GridCell& cell = m_pGrid->GetCell(cx, cy);
        for (int k = 0; k < cell.GetSegmentCount(); ++k)
        {
            const LineData& entry = cell.GetSegment(k);
            const CLineObject& line = *entry.m_pLine;
            const D3DXVECTOR2& a = line.GetSegmentStart(entry.m_dwIndex);
            const D3DXVECTOR2& d = line.GetDirection(entry.m_dwIndex);
            const D3DXVECTOR2 fromStart = ball.m_vPrevPos - a;
            if (d.x * fromStart.y - d.y * fromStart.x > 0.0f)
                continue;
            const D3DXVECTOR2 rel = ball.m_vPos - a;
            float e = d.x * rel.x + d.y * rel.y;
            const float fLength = line.GetLength(entry.m_dwIndex);
            e = e < 0.0f ? 0.0f : (e > fLength ? fLength : e);
            const D3DXVECTOR2 closest = a + d * e;
            const D3DXVECTOR2 off = ball.m_vPos - closest;
            const float fDist = std::sqrt(off.x * off.x + off.y * off.y);
            const bool bCrossed = d.x * rel.y - d.y * rel.x > 0.0f;
            const float fReach = ball.m_fRadius + line.m_fRadius;
            const float fPen = bCrossed ? fReach + fDist : fReach - fDist;
            if (fPen <= 0.0f)
                continue;
            const D3DXVECTOR2 front(d.y, -d.x);
            const D3DXVECTOR2 n = (bCrossed || fDist <= 1e-6f) ? front : off / fDist;
            const D3DXVECTOR2 vRel = ball.m_vVel - line.m_vVelocity;
            const float f = kContactStiffness * fPen - kContactDamping * (vRel.x * n.x + vRel.y * n.y);
            if (f > 0.0f)
                ball.m_vForce += n * f;
            ball.m_vForce -= d * (kContactFriction * (vRel.x * d.x + vRel.y * d.y));
            vNextSweepStart = closest + front * fReach;
        }
    }
    ball.m_vPrevPos = vNextSweepStart;
}
