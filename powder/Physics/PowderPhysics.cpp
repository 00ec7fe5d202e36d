/*
 * Keeps the records of a powder world (balls, springs and area elements) in fixed pools and the
 * lists that put them in play. Creating a record only takes it from its pool and fills it in; a
 * separate add call links it to its balls and gives it a colour in the solver list. Removal runs
 * the other way: unlink, erase from the coloured list, reset, return to the pool. Changes to the
 * solver lists, and to a rest length through SetSpringRestLength, raise one shared version number,
 * by which a reader can tell that what it took from them is out of date.
 */
#include "powder/Physics/PowderPhysics.h"

#include "coreengine/Templates/BlockPoolShelf.h"
#include "powder/Physics/PhysicsConstants.h"

namespace
{

// Gives the list storage for nCount entries and leaves it empty.
template <typename T> void ReserveEmpty(DynArray<T>& list, int nCount)
{
    list.Resize(nCount);
    list.Resize(0);
}

template <typename T> T CappedAt(T value, T cap)
{
    // A NaN value also takes the cap.
    return value < cap ? value : cap;
}

} // namespace

CPowderPhysics::CPowderPhysics() : m_BallList(kBallPoolSize)
{
    ReserveEmpty(m_Balls, kBallPoolSize);
    ReserveEmpty(m_Balls2, kBallPoolSize);
    BallShelf().InitPool(m_BallPool, kBallPoolSize);
    SpringShelf().InitPool(m_SpringPool, kSpringPoolSize);
    // Runs parallel to the spring pool, indexed by a record's slot there and not by its place in
    // m_Springs, which can change. FLT_MAX marks a slot whose spring has no initial length set.
    m_InitRestLengths.assign(kSpringPoolSize, FLT_MAX);
    ElementShelf().InitPool(m_ElementPool, kElementPoolSize);
    ReserveEmpty(m_Springs, kSpringPoolSize + kSolverPadding);
    ReserveEmpty(m_Elements, kElementPoolSize + kSolverPadding);
}

CPowderPhysics::~CPowderPhysics()
{
    // Records first (the balls' destructors free their link lists), then the lists that point at them.
    ElementShelf().Keep(m_ElementPool);
    SpringShelf().Keep(m_SpringPool);
    BallShelf().Keep(m_BallPool);
    m_BallList.RemoveAll();
}

// The next world (a level loaded after this one) takes the records' memory, and rebuilds only the
// records this world handed out.
CBlockPoolShelf<CBasicBall>& CPowderPhysics::BallShelf()
{
    // One shelf serves all worlds. It is built during the first world's constructor, so it also
    // outlives a world with static lifetime.
    static CBlockPoolShelf<CBasicBall> shelf;
    return shelf;
}

CBlockPoolShelf<CBallSpring>& CPowderPhysics::SpringShelf()
{
    static CBlockPoolShelf<CBallSpring> shelf;
    return shelf;
}

CBlockPoolShelf<CBallAreaElement>& CPowderPhysics::ElementShelf()
{
    static CBlockPoolShelf<CBallAreaElement> shelf;
    return shelf;
}

// Returns null when the pool has no record left. The ball is not in play until AddBall lists it.
CBasicBall* CPowderPhysics::CreateBall(const D3DXVECTOR2& vPos, float fRadius, float fDensity)
{
    CBasicBall* pBall = m_BallPool.Allocate(1);
    if (pBall)
        pBall->Init(vPos.x, vPos.y, fRadius, fDensity);
    return pBall;
}

CBasicBall* CPowderPhysics::AllocateBalls(int nCount)
{
    return m_BallPool.Allocate(nCount);
}

void CPowderPhysics::FreeBalls(CBasicBall* pFirst, int nCount)
{
    m_BallPool.Free(pFirst, nCount);
}

CBallSpring* CPowderPhysics::CreateSpring(CBasicBall* pBall0, CBasicBall* pBall1, float fRestLength, float fK,
                                          float fD)
{
    CBallSpring* pSpring = m_SpringPool.Allocate(1);
    if (!pSpring)
        return nullptr;
    pSpring->m_fK = fK;
    pSpring->m_fD = fD;
    pSpring->m_fRestLength = fRestLength;
    SetInitRestLength(*pSpring, fRestLength);
    pSpring->m_pBall0 = pBall0;
    pSpring->m_pBall1 = pBall1;
    pSpring->m_bActive = 1;
    // -1 means in no solver list; RemoveSpring relies on it for a spring that was created but
    // never added.
    pSpring->m_nSolverIndex = -1;
    return pSpring;
}

float CPowderPhysics::GetInitRestLength(const CBallSpring& spring) const
{
    const int nSlot = m_SpringPool.IndexOf(&spring);
    // A spring that is not a record of the pool has no slot, so its current rest length stands in
    // for the initial one.
    if (nSlot < 0 || nSlot >= static_cast<int>(m_InitRestLengths.size()))
        return spring.m_fRestLength;
    return m_InitRestLengths[static_cast<std::size_t>(nSlot)];
}

void CPowderPhysics::SetInitRestLength(const CBallSpring& spring, float fRestLength)
{
    const int nSlot = m_SpringPool.IndexOf(&spring);
    if (nSlot < 0)
        return;
    // A pool made again with more records than the world started with.
    if (nSlot >= static_cast<int>(m_InitRestLengths.size()))
        m_InitRestLengths.resize(static_cast<std::size_t>(m_SpringPool.GetCapacity()), FLT_MAX);
    m_InitRestLengths[static_cast<std::size_t>(nSlot)] = fRestLength;
}

void CPowderPhysics::SetSpringRestLength(CBallSpring& spring, float fRestLength)
{
    // Changes the current length only; the initial one stays as CreateSpring stored it.
    spring.m_fRestLength = fRestLength;
    ++m_nSolverListsVersion;
}

CBallAreaElement* CPowderPhysics::CreateAreaElement(CBasicBall* pBall0, CBasicBall* pBall1,
                                                    CBasicBall* pBall2, float fK, float fD)
{
    CBallAreaElement* pElement = m_ElementPool.Allocate(1);
    if (!pElement)
        return nullptr;
    pElement->m_fK = fK;
    pElement->m_fD = fD;
    pElement->m_pBall0 = pBall0;
    pElement->m_pBall1 = pBall1;
    pElement->m_pBall2 = pBall2;
    // The balls must be non-null and already in position: the area they span at this moment
    // becomes the rest area, and later movement does not change it.
    pElement->m_fRestArea = SignedTriangleArea(pBall0->m_vPos, pBall1->m_vPos, pBall2->m_vPos);
    pElement->m_fArea = pElement->m_fRestArea;
    pElement->m_bJoint = 0;
    pElement->m_nSolverIndex = -1;
    return pElement;
}

void CPowderPhysics::AddSpring(CBallSpring* pSpring)
{
    pSpring->m_fK = CappedAt(pSpring->m_fK, kMaxSpringK);
    pSpring->m_fD = CappedAt(pSpring->m_fD, kMaxSpringD);
    const DynArray<CBallSpring*>* const apLists[2] = {&pSpring->m_pBall0->m_Springs,
                                                      &pSpring->m_pBall1->m_Springs};
    // The colour is chosen from the springs already on both balls, so that springs of one colour
    // share no ball. This has to come before the two Add calls, or the search would meet the new
    // spring itself, which has no place in the list yet.
    const int nColor = m_SpringColors.FirstFreeColor(apLists);
    pSpring->m_pBall0->m_Springs.Add(pSpring);
    pSpring->m_pBall1->m_Springs.Add(pSpring);
    m_SpringColors.Insert(m_Springs, pSpring, nColor);
    ++m_nSolverListsVersion;
}

void CPowderPhysics::AddAreaElement(CBallAreaElement* pElement)
{
    const DynArray<CBallAreaElement*>* const apLists[3] = {
        &pElement->m_pBall0->m_Elements, &pElement->m_pBall1->m_Elements, &pElement->m_pBall2->m_Elements};
    // As for springs, the colour is settled before the element joins its balls' lists. Unlike
    // springs, elements keep their fK and fD uncapped.
    m_ElementColors.Insert(m_Elements, pElement, m_ElementColors.FirstFreeColor(apLists));
    ++m_nSolverListsVersion;
    pElement->m_pBall0->m_Elements.Add(pElement);
    pElement->m_pBall1->m_Elements.Add(pElement);
    pElement->m_pBall2->m_Elements.Add(pElement);
}

void CPowderPhysics::RemoveSpring(CBallSpring* pSpring)
{
    const int nIndex = pSpring->m_nSolverIndex;
    // The index counts only if the list really holds this spring there. With index 5 and another
    // spring at place 5, the spring is just unlinked from its balls and the other one stays
    // untouched.
    if (nIndex >= 0 && nIndex < m_Springs.GetSize() && m_Springs[nIndex] == pSpring)
        RemoveSpringAt(nIndex);
    else
        UnlinkFromBalls(*pSpring);
    FreeSpring(pSpring);
}

// The spring must already be unlinked: the reset wipes its ball pointers, after which its balls'
// lists could no longer be found from it.
void CPowderPhysics::FreeSpring(CBallSpring* pSpring)
{
    *pSpring = CBallSpring();
    SetInitRestLength(*pSpring, FLT_MAX);
    m_SpringPool.Free(pSpring, 1);
}

void CPowderPhysics::RemoveAreaElement(CBallAreaElement* pElement)
{
    const int nIndex = pElement->m_nSolverIndex;
    if (nIndex >= 0 && nIndex < m_Elements.GetSize() && m_Elements[nIndex] == pElement)
        RemoveAreaElementAt(nIndex);
    else
        UnlinkFromBalls(*pElement);
    *pElement = CBallAreaElement();
    m_ElementPool.Free(pElement, 1);
}

CBallSpring* CPowderPhysics::RemoveSpringAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_Springs.GetSize())
        return nullptr;
    // Unlinking comes before Erase, since afterwards this place may hold another spring or lie
    // past the end. The record does not go back to the pool here; that takes FreeSpring.
    UnlinkFromBalls(*m_Springs[nIndex]);
    ++m_nSolverListsVersion;
    return m_SpringColors.Erase(m_Springs, nIndex);
}

CBallAreaElement* CPowderPhysics::RemoveAreaElementAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_Elements.GetSize())
        return nullptr;
    UnlinkFromBalls(*m_Elements[nIndex]);
    ++m_nSolverListsVersion;
    return m_ElementColors.Erase(m_Elements, nIndex);
}

void CPowderPhysics::ClearSolverLists()
{
    // Indices are reset while the lists can still be walked. The records stay allocated and linked
    // to their balls, so a later RemoveSpring finds -1 and takes its unlinking branch.
    for (CBallSpring* pSpring : m_Springs)
        pSpring->m_nSolverIndex = -1;
    for (CBallAreaElement* pElement : m_Elements)
        pElement->m_nSolverIndex = -1;
    m_Springs.Resize(0);
    m_Elements.Resize(0);
    m_SpringColors.Clear();
    m_ElementColors.Clear();
    ++m_nSolverListsVersion;
}

void CPowderPhysics::UnlinkFromBalls(CBallSpring& spring)
{
    for (CBasicBall* pBall : {spring.m_pBall0, spring.m_pBall1})
    {
        if (pBall)
            pBall->m_Springs.Remove(&spring);
    }
}

void CPowderPhysics::UnlinkFromBalls(CBallAreaElement& element)
{
    for (CBasicBall* pBall : {element.m_pBall0, element.m_pBall1, element.m_pBall2})
    {
        if (pBall)
            pBall->m_Elements.Remove(&element);
    }
}

void CPowderPhysics::AddBall(CBasicBall* pBall)
{
    // The node is kept in the ball so that RemoveBall can take it out without a search. A ball
    // must not be added twice: the second node would replace the first, which RemoveBall could
    // then no longer reach.
    pBall->m_pListNode = m_BallList.AddTail(pBall);
    m_Balls.Add(pBall);
    m_Balls2.Add(pBall);
}

// Takes the ball out of play only: its springs and elements stay linked, and its record stays
// allocated until FreeBalls. The result is what the removal from m_Balls2 gives, not the one from
// m_Balls.
int CPowderPhysics::RemoveBall(CBasicBall* pBall)
{
    if (pBall->m_pListNode)
    {
        m_BallList.RemoveAt(pBall->m_pListNode);
        pBall->m_pListNode = nullptr;
    }
    m_Balls.Remove(pBall);
    return m_Balls2.Remove(pBall);
}
