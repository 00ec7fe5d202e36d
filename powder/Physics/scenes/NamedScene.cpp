/*
 * Builds and runs a small physics scene made in code. The scene owns the physics world, the grid,
 * the groups and the lines, and it also serves as the host and the callback object that the step
 * is given. Balls are added to a group, then joined by springs and area elements; lines are
 * registered in the same grid as the balls. Each step passes the current settings to the step
 * object, and the callbacks answer from the ball-to-group map and the scene clock.
 */
#include "powder/Physics/scenes/NamedScene.h"

#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/scenes/PositionHash.h"

#include <cmath>

namespace
{

constexpr float kLevelMargin = 50.0f;
constexpr int kGridCellsX = 200;
constexpr int kGridCellsY = 120;
// Every body belongs to one collision class, which pushes itself.
constexpr int kBodyClass = 0;

} // namespace

CNamedScene::CNamedScene() : m_pPhysics(std::make_unique<CPowderPhysics>())
{
    // The grid covers the layer plus a margin on each side. The cell counts are fixed, so a larger
    // layer gets larger cells, not more of them.
    const D3DXVECTOR2 lo = m_Layer.vCentre - m_Layer.vHalfSize;
    const D3DXVECTOR2 hi = m_Layer.vCentre + m_Layer.vHalfSize;
    m_pGrid = std::make_unique<GridHolder>(lo.x - kLevelMargin, lo.y - kLevelMargin, hi.x + kLevelMargin,
                                           hi.y + kLevelMargin, kGridCellsX, kGridCellsY);
    // The world is given the scene's own address, so the scene must not move in memory after this.
    m_pPhysics->SetHost(this);
    m_pPhysics->SetGrid(m_pGrid.get());
    m_pStep = std::make_unique<CPhysicsStep>(*m_pPhysics, *this, *this);
}

CNamedScene::~CNamedScene() = default;

CSceneGroup* CNamedScene::AddGroup()
{
    // Each group is allocated on its own, so the returned pointer stays valid when the vector
    // grows. A group's place in the vector serves as its body number and must not change once
    // balls refer to it.
    m_Groups.push_back(std::make_unique<CSceneGroup>());
    return m_Groups.back().get();
}

CBasicBall* CNamedScene::AddBall(CSceneGroup& group, const D3DXVECTOR2& vPos, float fRadius,
                                 const D3DXVECTOR2& vVelocity)
{
    CBasicBall* pBall = m_pPhysics->CreateBall(vPos, fRadius, 1.0f);
    // Callers must expect null when no ball could be created; nothing has been registered by then.
    if (!pBall)
        return nullptr;
    pBall->m_vVel = vVelocity;
    m_pPhysics->AddBall(pBall);
    m_pGrid->InsertBall(pBall, 1);
    group.m_Balls.Add(pBall);
    // Finds the group's index by address. A group that is not in this scene leaves the ball
    // without a map entry, and the lookups below then treat it as having no owner.
    for (std::size_t g = 0; g < m_Groups.size(); ++g)
    {
        if (m_Groups[g].get() == &group)
            m_BallGroups[pBall] = static_cast<int>(g);
    }
    return pBall;
}

CBallSpring* CNamedScene::Connect(CBasicBall* pBall0, CBasicBall* pBall1, float fK, float fD)
{
    // The present distance becomes the rest length, so the spring starts unstrained: balls 3 apart
    // in x and 4 in y get length 5. Both balls must be non-null, since they are read before
    // anything is checked.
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
    return AdoptLine(std::move(pLine));
}

CLineObject* CNamedScene::AdoptLine(std::unique_ptr<CLineObject> pLine)
{
    // Registration and the raw pointer come before the move, which leaves pLine empty. The line
    // object itself stays at the same address, so the pointer in m_StepLines remains good.
    pLine->RegisterSegments(*m_pGrid);
    m_StepLines.Add(pLine.get());
    m_Lines.push_back(std::move(pLine));
    return m_Lines.back().get();
}

void CNamedScene::Animate(CLineObject& line, IAnimationSequence* pSequence, bool bLoop)
{
    // The mode is set before the line starts the sequence, and the line's own loop flag is kept in
    // agreement with it.
    pSequence->SetPlayMode(bLoop ? IAnimationSequence::kPlayLoop : IAnimationSequence::kPlayOnce);
    line.m_bLoopAnim = bLoop ? 1 : 0;
    line.StartAnimation(pSequence, m_Layer);
    line.m_bAnimRunning = 1;
}

void CNamedScene::Step()
{
    TStepSettings settings;
    settings.fStepTime = m_fStepTime;
    settings.fGravity = m_fGravity;
    settings.bContacts = m_bContacts;
    m_pStep->Run(settings, m_StepLines, m_pPhysics->m_Balls, nullptr);
    // The clock advances after the run, so line rules asked for during a step carry the time at
    // its start.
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

IPhysicsGroup* CNamedScene::GetBallGroup(const CBasicBall& ball) const
{
    const auto it = m_BallGroups.find(&ball);
    return it != m_BallGroups.end() ? m_Groups[static_cast<std::size_t>(it->second)].get() : nullptr;
}

void CNamedScene::BeforeSolvers(IPhysicsGroup*)
{
    // Updates every group whichever one the call names.
    for (auto& pGroup : m_Groups)
        pGroup->UpdateVelocity();
}

void CNamedScene::BeginPass(TCollisionPassSetup& setup)
{
    // Class 0 gets mask 1 << 0 = 1, its own bit, so bodies collide with each other.
    setup.adwMasks[kBodyClass] = 1u << kBodyClass;
}

TBallOwner CNamedScene::DescribeOwner(const CBasicBall& ball) const
{
    TBallOwner owner;
    const auto it = m_BallGroups.find(&ball);
    // A ball without a group keeps the default owner. Otherwise the group's index is the body
    // number, shared by all balls of that group.
    if (it == m_BallGroups.end())
        return owner;
    owner.pGroup = m_Groups[static_cast<std::size_t>(it->second)].get();
    owner.dwBody = static_cast<std::uint32_t>(it->second);
    owner.nClass = kBodyClass;
    return owner;
}

TBallLineRules CNamedScene::LineRulesFor(const CBasicBall&, const TBallOwner&) const
{
    TBallLineRules rules;
    rules.fStepTime = m_fStepTime;
    rules.fSceneTime = m_fSceneTime;
    return rules;
}
