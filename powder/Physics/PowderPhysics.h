#pragma once

#include "coreengine/Templates/BlockPool.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/LinkedList.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/SolverColors.h"

#include <cfloat>
#include <vector>

class CLineObject;
class GridHolder;
class IPhysicsGroup;
class IPhysicsHost;

// The physics world of one level: the pools that own every ball, spring and area element, the lists
// of registered balls, the solver lists the force passes walk, and the integrator. Nothing here frees
// a record by itself: the bodies give records back and the scene removes balls.
//
// Creation refuses with null when a pool has no free run long enough and leaves the pools unchanged;
// the pools never grow, so callers must test every creation.
class CPowderPhysics
{
public:
    CPowderPhysics();
    ~CPowderPhysics();
    CPowderPhysics(const CPowderPhysics&) = delete;
    CPowderPhysics& operator=(const CPowderPhysics&) = delete;

    // The level world supplies the clock and the groups; the grid receives moved balls. Either may
    // be null (then integration does nothing, or skips the grid refresh).
    void SetHost(IPhysicsHost* pHost) { m_pHost = pHost; }
    IPhysicsHost* GetHost() const { return m_pHost; }
    void SetGrid(GridHolder* pGrid) { m_pGrid = pGrid; }
    GridHolder* GetGrid() const { return m_pGrid; }

    // One ball record, initialised; not registered yet.
    CBasicBall* CreateBall(const D3DXVECTOR2& vPos, float fRadius, float fDensity);
    // A run of nCount contiguous records for one body; each is in its pool state until Init.
    CBasicBall* AllocateBalls(int nCount);
    // Gives nCount records starting at pFirst back to the pool (they must not be registered).
    void FreeBalls(CBasicBall* pFirst, int nCount);
    // A spring with both rest lengths := fRestLength; not registered and not capped yet.
    CBallSpring* CreateSpring(CBasicBall* pBall0, CBasicBall* pBall1, float fRestLength, float fK, float fD);
    // The rest length a spring of the pool was made with (FLT_MAX in a record's pool state); a record
    // from elsewhere has only its rest length. Kept beside the records, which the step reads whole.
    float GetInitRestLength(const CBallSpring& spring) const;
    // Ignored for a record from elsewhere.
    void SetInitRestLength(const CBallSpring& spring, float fRestLength);
    // Gives a spring a new rest length, also once it is registered: the step solves springs from copies
    // it makes when the lists change, and this counts as a change.
    void SetSpringRestLength(CBallSpring& spring, float fRestLength);
    // An element whose rest area and area are the current signed area of the three balls.
    CBallAreaElement* CreateAreaElement(CBasicBall* pBall0, CBasicBall* pBall1, CBasicBall* pBall2, float fK,
                                        float fD);

    // The solver lists are kept sorted by colour (SolverColors.h): a record registered with the world
    // takes the lowest colour that no record on its balls has, and keeps it while it stays.
    // Caps K and D, then appends the spring to ball0's list, ball1's list and its colour in the solver
    // list.
    void AddSpring(CBallSpring* pSpring);
    // Puts the element into its colour in the solver list, then appends it to the lists of ball0, ball1
    // and ball2.
    void AddAreaElement(CBallAreaElement* pElement);
    // Unregister (solver list and ball lists; in a ball's list the last entry moves into the gap) and
    // return to the pool.
    void RemoveSpring(CBallSpring* pSpring);
    // Gives a spring that is on no list back to the pool, in its pool state.
    void FreeSpring(CBallSpring* pSpring);
    void RemoveAreaElement(CBallAreaElement* pElement);
    // The solver list's entry [index] leaves the lists of its balls and the solver list (entries of
    // its colour and the colours after it move to close the gap); the record stays out of its pool for
    // the caller. Returns the record, null for an index outside the list.
    CBallSpring* RemoveSpringAt(int nIndex);
    CBallAreaElement* RemoveAreaElementAt(int nIndex);
    // Empties both solver lists and their colours; the records stay where they are (a level's
    // release frees them with their pools).
    void ClearSolverLists();
    const CSolverColors& GetSpringColors() const { return m_SpringColors; }
    const CSolverColors& GetElementColors() const { return m_ElementColors; }
    // Changes whenever a record joins or leaves a solver list (or the lists are cleared), and when a
    // spring's rest length is set through the world.
    std::uint64_t GetSolverListsVersion() const { return m_nSolverListsVersion; }
    // Whether a step must leave every element's signed area in its record (m_fArea). The areas are read
    // between updates only (drawing, the faces), so the steps of an update before its last may skip
    // storing them (some are stored all the same). Wanted unless told otherwise.
    void SetAreasWanted(bool bWanted) { m_bAreasWanted = bWanted; }
    bool AreAreasWanted() const { return m_bAreasWanted; }

    // The world's half of registering a ball: a node at the tail of m_BallList, then m_Balls and
    // m_Balls2. The scene also places the ball in the grid.
    void AddBall(CBasicBall* pBall);
    // The world's half of removing a ball: unlinks its node and takes it out of both arrays (last
    // entry moved into its slot). 1 when it was in the second array, else 0. Grid and pool are the
    // scene's business.
    int RemoveBall(CBasicBall* pBall);

    // Writes 8 copies of the last spring and element pointers behind the solver lists (the first pool
    // record when a list is empty) without changing their counts.
    void PadSolverArrays();
    // Spring forces over entries [first, last) of m_Springs, in list order; returns 1. Over the whole
    // list that is colour by colour.
    int SolveSprings(int nFirst, int nLast);
    // Area forces over entries [first, last) of m_Elements, in list order; stores each signed area;
    // returns 1.
    int SolveAreaElements(int nFirst, int nLast);
    int SolveAll();
    // Semi-implicit Euler over the balls of pGroup, or of every group of the host when null, then a
    // grid refresh over every group that is not in its entry flight.
    void IntegrateGroups(IPhysicsGroup* pGroup);

    // The pieces of the integration, for the pool's version of it (ParallelIntegration.h).
    // Semi-implicit Euler: the new velocity moves the ball. Forces stay for the scene to clear.
    static void IntegrateBall(CBasicBall& ball, float h)
    {
        ball.m_vVel.x += ball.m_vForce.x * ball.m_fInvMass * h;
        ball.m_vVel.y += ball.m_vForce.y * ball.m_fInvMass * h;
        ball.m_vPos.x += ball.m_vVel.x * h;
        ball.m_vPos.y += ball.m_vVel.y * h;
    }
    // The integration meets each ball's record once per step, after the collision pass has filled the
    // caches with other records: the records of the ball kIntegrationAhead places on in its group's list
    // (both the lines the integration reads) are asked for before this one is integrated, and the first
    // ones of the next group while the last ones of this group are.
    static constexpr int kIntegrationAhead = 4;
    static void PrefetchForIntegration(const DynArray<CBasicBall*>& balls, int nIndex)
    {
        if (nIndex >= balls.GetSize())
            return;
        const CBasicBall* pBall = balls[nIndex];
        __builtin_prefetch(&pBall->m_vPos);
        __builtin_prefetch(&pBall->m_vGridPos);
    }
    // Each group's list lies apart from the others: the next group's is asked for as a group begins.
    static void PrefetchBallList(const DynArray<CBasicBall*>* pBalls)
    {
        if (pBalls && pBalls->GetSize() > 0)
            __builtin_prefetch(pBalls->GetData());
    }
    // The slide weight the ball gives its group (0 when none), and the line it slides on. Most balls of
    // a step rest on no line: they are answered here, without a call.
    float SlideWeight(const IPhysicsGroup& group, const CBasicBall& ball, float fStepTime,
                      CLineObject** ppLine) const
    {
        return ball.m_pRestLine ? RestingSlideWeight(group, ball, fStepTime, ppLine) : 0.0f;
    }
    // Squared distance a ball moves before its grid registration is looked at again; negative without
    // a grid.
    float GridRefreshDistanceSq() const;
    static bool NeedsGridRefresh(const CBasicBall& ball, float fThresholdSq)
    {
        const float dx = ball.m_vPos.x - ball.m_vGridPos.x;
        const float dy = ball.m_vPos.y - ball.m_vGridPos.y;
        return dx * dx + dy * dy > fThresholdSq;
    }
    void RefreshBallRegistration(CBasicBall& ball);
    // The two halves of RefreshBallRegistration: the first touches only the ball (threads may note
    // their own balls at once) and says whether its cells change, the second changes them.
    bool NoteGridPosition(CBasicBall& ball, TCellRange& range) const;
    void MoveBallRegistration(CBasicBall& ball, const TCellRange& range);
    // Asks for what MoveBallRegistration(ball, range) will write (GridHolder::PrefetchMove).
    void PrefetchMove(const CBasicBall& ball, const TCellRange& range) const;

    DynArray<CBasicBall*> m_Balls;
    DynArray<CBasicBall*> m_Balls2;
    CLinkedList<CBasicBall*> m_BallList;
    DynArray<CBallSpring*> m_Springs;
    DynArray<CBallAreaElement*> m_Elements;
    CBlockPool<CBasicBall> m_BallPool;
    CBlockPool<CBallSpring> m_SpringPool;
    CBlockPool<CBallAreaElement> m_ElementPool;

    // Where a world's pools go when it ends and the next world's come from (BlockPoolShelf.h).
    static CBlockPoolShelf<CBasicBall>& BallShelf();
    static CBlockPoolShelf<CBallSpring>& SpringShelf();
    static CBlockPoolShelf<CBallAreaElement>& ElementShelf();

private:
    float RestingSlideWeight(const IPhysicsGroup& group, const CBasicBall& ball, float fStepTime,
                             CLineObject** ppLine) const;
    // pNext: the group integrated after this one (null when none).
    void IntegrateGroup(IPhysicsGroup& group, float fStepTime, float fRefreshSq, IPhysicsGroup* pNext);
    void RefreshGridRegistration();
    // Takes the record out of its balls' lists (found by value).
    static void UnlinkFromBalls(CBallSpring& spring);
    static void UnlinkFromBalls(CBallAreaElement& element);

    IPhysicsHost* m_pHost = nullptr;
    GridHolder* m_pGrid = nullptr;
    bool m_bAreasWanted = true;
    // Per record of the spring pool.
    std::vector<float> m_InitRestLengths;
    CSolverColors m_SpringColors;
    CSolverColors m_ElementColors;
    std::uint64_t m_nSolverListsVersion = 0;
};
