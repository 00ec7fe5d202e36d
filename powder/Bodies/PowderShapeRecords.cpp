/*
 * Adds balls, springs and area elements to a body as one all-or-nothing change. The constructor
 * notes the sizes of the body's lists, each successful add registers a record and appends it, and
 * then Keep accepts the lot or Discard cuts the lists back to the noted sizes. The rollback goes
 * by position alone, so nothing else may shorten, reorder or append to these lists in the
 * meantime.
 */
#include "powder/Bodies/PowderShapeRecords.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
template <typename T> void ReserveMore(DynArray<T>& list, int nMore)
{
    // Growing and shrinking back leaves the size as it was; the gain rests on Resize holding on to
    // its storage when it shrinks.
    const int nSize = list.GetSize();
    list.Resize(nSize + nMore);
    list.Resize(nSize);
}

float DistanceBetween(const CBasicBall& a, const CBasicBall& b)
{
    const float dx = a.m_vPos.x - b.m_vPos.x;
    const float dy = a.m_vPos.y - b.m_vPos.y;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

CPowderShapeRecords::CPowderShapeRecords(CPowderBall& body, CGameScene& scene)
    : m_Body(body), m_Scene(scene), m_nFirstBall(body.m_Balls.GetSize()),
      m_nFirstSpring(body.m_Springs.GetSize()), m_nFirstElement(body.m_Elements.GetSize()),
      m_dwNumBallsBefore(body.m_dwNumBalls)
{
}

CPowderShapeRecords::~CPowderShapeRecords()
{
    if (!m_bKept)
        Discard();
}

void CPowderShapeRecords::Reserve(int nBalls, int nSprings, int nElements)
{
    ReserveMore(m_Body.m_Balls, nBalls);
    ReserveMore(m_Body.m_Springs, nSprings);
    ReserveMore(m_Body.m_Elements, nElements);
}

CBasicBall* CPowderShapeRecords::AddBall(const D3DXVECTOR2& vPos, float fRadius, const D3DXVECTOR2& vVel)
{
    CBasicBall* pBall = m_Scene.m_pPhysics->CreateBall(vPos, fRadius, 1.0f);
    if (!pBall)
        return nullptr;
    // Velocity and owner are set before registration, so the scene receives the ball complete.
    pBall->m_vVel = vVel;
    pBall->m_pPowder = &m_Body;
    m_Scene.AddBasicBall(pBall);
    m_Body.m_Balls.Add(pBall);
    return pBall;
}

bool CPowderShapeRecords::AddSpring(CBasicBall* pBall0, CBasicBall* pBall1, float fK, float fD)
{
    CPowderPhysics& physics = *m_Scene.m_pPhysics;
    CBallSpring* pSpring = physics.CreateSpring(pBall0, pBall1, DistanceBetween(*pBall0, *pBall1), fK, fD);
    if (!pSpring)
        return false;
    physics.AddSpring(pSpring);
    m_Body.m_Springs.Add(pSpring);
    return true;
}

bool CPowderShapeRecords::AddElement(CBasicBall* pBall0, CBasicBall* pBall1, CBasicBall* pBall2, float fK)
{
    CPowderPhysics& physics = *m_Scene.m_pPhysics;
    CBallAreaElement* pElement = physics.CreateAreaElement(pBall0, pBall1, pBall2, fK, 0.0f);
    if (!pElement)
        return false;
    physics.AddAreaElement(pElement);
    m_Body.m_Elements.Add(pElement);
    return true;
}

void CPowderShapeRecords::Keep()
{
    // The adds leave this count alone, so until here it still holds the number from before the
    // build.
    m_Body.m_dwNumBalls = static_cast<unsigned>(m_Body.m_Balls.GetSize());
    m_bKept = true;
}

// Newest first, so that every record taken out is the last entry of each list that holds it and the
// lists keep the order they had.
void CPowderShapeRecords::Discard()
{
    CPowderPhysics& physics = *m_Scene.m_pPhysics;
    // Elements and springs go before the balls they refer to; in the opposite order they would
    // point at balls already removed.
    while (m_Body.m_Elements.GetSize() > m_nFirstElement)
    {
        physics.RemoveAreaElement(*m_Body.m_Elements.GetLast());
        m_Body.m_Elements.Resize(m_Body.m_Elements.GetSize() - 1);
    }
    while (m_Body.m_Springs.GetSize() > m_nFirstSpring)
    {
        physics.RemoveSpring(*m_Body.m_Springs.GetLast());
        m_Body.m_Springs.Resize(m_Body.m_Springs.GetSize() - 1);
    }
    while (m_Body.m_Balls.GetSize() > m_nFirstBall)
    {
        m_Scene.RemoveBasicBall(*m_Body.m_Balls.GetLast());
        m_Body.m_Balls.Resize(m_Body.m_Balls.GetSize() - 1);
    }
    m_Body.m_dwNumBalls = m_dwNumBallsBefore;
    // Settles the object, so the destructor does not discard a second time. Records added after a
    // Keep or a Discard are no longer rolled back by it.
    m_bKept = true;
}
