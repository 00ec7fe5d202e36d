#include "powder/Physics/ParallelIntegration.h"

#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PowderPhysics.h"

void CParallelIntegration::Prepare(CPowderPhysics& world, TPhysicsStages& stages)
{
    m_nSlices = 0;
    IPhysicsHost* pHost = world.GetHost();
    if (!pHost)
        return;
    m_pWorld = &world;
    m_fStepTime = pHost->GetStepTime();
    m_fRefreshSq = world.GridRefreshDistanceSq();
    m_Groups.clear();
    m_SliceStarts.clear();
    int nBalls = 0;
    for (int g = 0; g < pHost->GetGroupCount(); ++g)
    {
        IPhysicsGroup* pGroup = pHost->GetGroup(g);
        if (!pGroup)
            continue;
        if (nBalls == 0)
            m_SliceStarts.push_back(static_cast<std::uint32_t>(m_Groups.size()));
        m_Groups.push_back({pGroup, m_fStepTime * pGroup->GetPhysicsTimeScale(),
                            m_fRefreshSq >= 0.0f && pGroup->GetPhysicsState() != kGroupStateEntryFlight});
        nBalls += pGroup->GetPhysicsBalls().GetSize();
        if (nBalls >= m_nSliceBalls)
            nBalls = 0;
    }
    m_nSlices = static_cast<std::uint32_t>(m_SliceStarts.size());
    m_SliceStarts.push_back(static_cast<std::uint32_t>(m_Groups.size()));
    if (m_Logs.size() < m_nSlices)
        m_Logs.resize(m_nSlices);
    stages.push_back(PhysicsStage(m_Stage, m_nSlices));
}

void CParallelIntegration::Finish()
{
    // The slide notes and the re-registrations touch nothing of each other's; each keeps the serial
    // integration's ball order.
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TSlideNote& note : m_Logs[k].slides)
            note.pGroup->RecordSlide(note.pLine, note.fWeight);
    }
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (CBasicBall* pBall : m_Logs[k].moved)
            m_pWorld->RefreshBallRegistration(*pBall);
    }
}

void CParallelIntegration::IntegrateSlice(std::uint32_t nSlice)
{
    TSliceLog& log = m_Logs[nSlice];
    log.slides.clear();
    log.moved.clear();
    for (std::uint32_t g = m_SliceStarts[nSlice]; g < m_SliceStarts[nSlice + 1]; ++g)
    {
        const TGroupEntry& entry = m_Groups[g];
        DynArray<CBasicBall*>& balls = entry.pGroup->GetPhysicsBalls();
        for (int i = 0; i < balls.GetSize(); ++i)
        {
            CBasicBall& ball = *balls[i];
            CLineObject* pLine = nullptr;
            const float fWeight = m_pWorld->SlideWeight(*entry.pGroup, ball, m_fStepTime, &pLine);
            if (fWeight > kSlideMinimum)
                log.slides.push_back({entry.pGroup, pLine, fWeight});
            CPowderPhysics::IntegrateBall(ball, entry.h);
            if (entry.bRefresh && CPowderPhysics::NeedsGridRefresh(ball, m_fRefreshSq))
                log.moved.push_back(&ball);
        }
    }
}
