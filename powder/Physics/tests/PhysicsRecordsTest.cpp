/*
 * Pins down the bookkeeping of the physics world: how balls, springs and area elements are taken
 * from pools, linked into ball and solver lists, and given back. A spring or element is created
 * from its pool, registered with an Add call, then either removed and freed in one step or
 * unlinked by index and left to the caller. Other tests look at the records themselves: the mass
 * floor, the reset, the field offsets and the packed bits. Two tests compare snapshots of a pool's
 * runs to show that a refused request left it untouched.
 */
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/tests/PhysicsTestHost.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// GoogleTest builds a new fixture for each test, so every test starts with its own world and
// untouched pools.
class PhysicsRecords : public ::testing::Test
{
protected:
    std::unique_ptr<CPowderPhysics> world = std::make_unique<CPowderPhysics>();

    // The ball comes from the pool but is not registered with AddBall. A null is reported by
    // EXPECT_NE and still returned, because the ASSERT macros cannot be used in a function that
    // returns a value.
    CBasicBall* Ball(float x, float y)
    {
        CBasicBall* pBall = world->CreateBall(D3DXVECTOR2(x, y), 2.5f, 1.0f);
        EXPECT_NE(pBall, nullptr);
        return pBall;
    }
};

// The run lists of a pool, as (start, length) pairs: equal snapshots mean an untouched pool.
template <typename T> std::vector<std::pair<int, int>> RunsOf(const CBlockPool<T>& pool)
{
    std::vector<std::pair<int, int>> runs;
    for (auto* pRun = pool.GetFreeRuns(); pRun; pRun = pRun->pNext)
        runs.emplace_back(pool.RunStart(pRun), pRun->nLength);
    // The separator keeps the two lists apart: without it, a run that moved from the end of the
    // free list to the start of the used list would give the same snapshot.
    runs.emplace_back(-1, -1);
    for (auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
        runs.emplace_back(pool.RunStart(pRun), pRun->nLength);
    return runs;
}

struct MassCase
{
    float fRadius;
    float fDensity;
    float fMass;
};

// Mass is pi * r^2 * density, raised to 35 when it comes out lower or is NaN. Radius 4 with
// density 2 gives pi * 16 * 2 = 100.53, which stays; radius 2.5 with density 0 gives 0 and becomes
// 35.
TEST_F(PhysicsRecords, BallMassHasAFloorOf35)
{
    const MassCase cases[] = {
        {2.5f, 0.0f, 35.0f},       // density 0
        {1e-4f, 1.0f, 35.0f},      // tiny radius
        {2.5f, -3.0f, 35.0f},      // negative density
        {2.5f, NAN, 35.0f},        // a corrupt density never yields a NaN mass
        {10.0f, 1.0f, 314.15927f}, // pi r^2 above the floor
        {4.0f, 2.0f, 100.530968f}, // density scales it
    };
    for (const MassCase& c : cases)
    {
        CBasicBall ball;
        ball.Init(1.0f, 2.0f, c.fRadius, c.fDensity);
        EXPECT_FLOAT_EQ(ball.m_fMass, c.fMass) << "radius " << c.fRadius << " density " << c.fDensity;
        // Compared exactly, so the inverse must be taken from the mass after the floor is applied,
        // not from the raw product.
        EXPECT_EQ(ball.m_fInvMass, 1.0f / ball.m_fMass);
    }
}

TEST_F(PhysicsRecords, InitRestartsTheBallButKeepsListStorageAndRestPoint)
{
    CBasicBall* pBall = Ball(3.0f, 4.0f);
    CBasicBall* pOther = Ball(9.0f, 4.0f);
    // Registering a spring makes the ball's list allocate storage, which gives the capacity check
    // below something to lose.
    world->AddSpring(world->CreateSpring(pBall, pOther, 6.0f, 10.0f, 1.0f));
    // Each field gets a value that differs from its reset state, so a field that Init forgets
    // shows up.
    pBall->m_vVel = D3DXVECTOR2(5.0f, 6.0f);
    pBall->m_vForce = D3DXVECTOR2(7.0f, 8.0f);
    pBall->m_vRestLocal = D3DXVECTOR4(1.0f, 2.0f, 0.0f, 1.0f);
    pBall->m_dwBallFlags = kBallFlagLoose;
    pBall->m_nRestIndex = 3;
    const int nCapacity = pBall->m_Springs.GetCapacity();

    pBall->Init(10.0f, 20.0f, 3.0f, 1.0f);

    EXPECT_EQ(pBall->m_vPos, D3DXVECTOR2(10.0f, 20.0f));
    EXPECT_EQ(pBall->m_vPrevPos, D3DXVECTOR2(10.0f, 20.0f));
    EXPECT_EQ(pBall->m_vHomePos, D3DXVECTOR2(10.0f, 20.0f));
    EXPECT_EQ(pBall->m_vVel, D3DXVECTOR2());
    EXPECT_EQ(pBall->m_vForce, D3DXVECTOR2());
    EXPECT_EQ(pBall->m_fFriction, 1.0f);
    EXPECT_FALSE(pBall->m_GridRange.IsRegistered());
    EXPECT_EQ(pBall->m_vTexGradient, D3DXVECTOR2(1.0f, 0.0f));
    EXPECT_EQ(pBall->m_dwBallFlags, 0u);
    EXPECT_EQ(pBall->m_nRestIndex, -1);
    EXPECT_EQ(pBall->m_pRestLine, nullptr);
    EXPECT_EQ(pBall->m_Springs.GetSize(), 0);
    EXPECT_EQ(pBall->m_Springs.GetCapacity(), nCapacity);
    EXPECT_EQ(pBall->m_vRestLocal, D3DXVECTOR4(1.0f, 2.0f, 0.0f, 1.0f));
}

TEST_F(PhysicsRecords, PoolRecordsStartInTheirDefaultState)
{
    // An arbitrary record from inside the pool: the defaults must hold for records that were never
    // handed out.
    const CBallSpring& spring = world->m_SpringPool.GetData()[123];
    EXPECT_EQ(spring.m_fK, 0.0f);
    EXPECT_EQ(spring.m_fD, 0.0f);
    EXPECT_EQ(spring.m_fRestLength, FLT_MAX);
    // The rest length at creation is kept outside the record, so its default needs a check of its
    // own.
    EXPECT_EQ(world->GetInitRestLength(spring), FLT_MAX);
    EXPECT_EQ(spring.m_pBall0, nullptr);
    EXPECT_EQ(spring.m_pBall1, nullptr);
    EXPECT_EQ(spring.m_bActive, 1);

    const CBallAreaElement& element = world->m_ElementPool.GetData()[77];
    EXPECT_EQ(element.m_fRestArea, FLT_MAX);
    EXPECT_EQ(element.m_pBall2, nullptr);
    EXPECT_EQ(element.m_bJoint, 0);

    const CBasicBall& ball = world->m_BallPool.GetData()[3999];
    EXPECT_EQ(ball.m_fRadius, 1.0f);
    // The default mass equals the floor: radius 1 at density 1 would give only about 3.14.
    EXPECT_EQ(ball.m_fMass, 35.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&ball) % 16, 0u);
    // The solvers read (x, y, vx, vy) and (fx, fy, m, r) as two aligned vectors.
    const auto* pBase = reinterpret_cast<const char*>(&ball);
    // Byte offset of a field from the start of the ball.
    const auto at = [pBase](const void* pField) { return static_cast<const char*>(pField) - pBase; };
    EXPECT_EQ(at(&ball.m_vVel), 8);
    EXPECT_EQ(at(&ball.m_vForce), 16);
    EXPECT_EQ(at(&ball.m_fMass), 24);
    // What the forces, the sums, the solvers and the collision pass read of a ball held by nothing and
    // away from the lines lies on its first line.
    for (const void* pField :
         {static_cast<const void*>(&ball.m_fRadius), static_cast<const void*>(&ball.m_vPrevPos),
          static_cast<const void*>(&ball.m_pStickyLine), static_cast<const void*>(&ball.m_pPowder),
          static_cast<const void*>(&ball.m_pRestLine)})
        EXPECT_LT(at(pField), 64);
    // The pointer must end exactly at byte 64, so with 8-byte pointers it starts at 56. Adding or
    // widening a field ahead of it pushes it onto the second line and fails here.
    EXPECT_EQ(at(&ball.m_pRestLine) + static_cast<std::ptrdiff_t>(sizeof(ball.m_pRestLine)), 64);
}

// Stiffness and damping as passed to CreateSpring, then the values expected once AddSpring has
// run.
struct CapCase
{
    float fK, fD, fExpectedK, fExpectedD;
};

// A record's place in its solver list and its flags share one word: neither may reach into the
// other, at the last place a full pool could need and at the unregistered -1.
TEST_F(PhysicsRecords, PlaceAndFlagsShareAWordWithoutTouchingEachOther)
{
    const int anPlaces[] = {-1, 0, 1, kSpringPoolSize - 1, kElementPoolSize - 1};
    const unsigned anFlags[] = {0, 1, 2, 3};
    for (int nPlace : anPlaces)
    {
        for (unsigned nFlags : anFlags)
        {
            SCOPED_TRACE(testing::Message() << "place " << nPlace << ", flags " << nFlags);
            CBallSpring spring;
            spring.m_bActive = nFlags;
            spring.m_nSolverIndex = nPlace;
            EXPECT_EQ(spring.m_nSolverIndex, nPlace);
            EXPECT_EQ(spring.m_bActive, nFlags);
            // A read-modify-write of the flags must carry the place through unchanged, including
            // the all-ones pattern of -1.
            spring.m_bActive |= 2;
            EXPECT_EQ(spring.m_nSolverIndex, nPlace);
            EXPECT_EQ(spring.m_bActive, nFlags | 2);

            CBallAreaElement element;
            // The spring above writes flags first and place second; the element does it the other
            // way round, so each write is tested as the one that could spoil the other.
            element.m_nSolverIndex = nPlace;
            element.m_bJoint = nFlags & 1;
            EXPECT_EQ(element.m_nSolverIndex, nPlace);
            EXPECT_EQ(element.m_bJoint, nFlags & 1);
        }
    }
}

// The rest length a spring was made with lives beside the pool: each record of the pool keeps its own
// through a capture's change of the rest length, gives it up when it goes back to the pool, and a
// record from elsewhere answers with its rest length.
TEST_F(PhysicsRecords, ASpringKeepsTheRestLengthItWasMadeWithUntilItGoesBack)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(10, 0);
    CBasicBall* c = Ball(0, 10);
    CBallSpring* pFirst = world->CreateSpring(a, b, 12.5f, 100.0f, 1.0f);
    CBallSpring* pSecond = world->CreateSpring(b, c, 7.0f, 100.0f, 1.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Stands for the capture's change: only the current rest length moves to 20, while the length
    // at creation must still read 12.5.
    pFirst->m_fRestLength = 20.0f;
    EXPECT_EQ(world->GetInitRestLength(*pFirst), 12.5f);
    EXPECT_EQ(world->GetInitRestLength(*pSecond), 7.0f);

    world->FreeSpring(pFirst);
    // The freed record can still be read because its storage belongs to the pool; its remembered
    // length is back at the default.
    EXPECT_EQ(world->GetInitRestLength(*pFirst), FLT_MAX);
    EXPECT_EQ(world->GetInitRestLength(*pSecond), 7.0f);
    CBallSpring* pAgain = world->CreateSpring(c, a, 3.0f, 100.0f, 1.0f);
    ASSERT_EQ(pAgain, pFirst) << "the pool hands the freed record out again";
    // The same slot held 12.5 earlier, so a stale entry would be seen here.
    EXPECT_EQ(world->GetInitRestLength(*pAgain), 3.0f);

    CBallSpring outside;
    outside.m_fRestLength = 4.0f;
    // A record outside the pool has no entry beside it, so the 9 is dropped and the getter falls
    // back to m_fRestLength, which is 4. The entries of pool records must not be disturbed either.
    world->SetInitRestLength(outside, 9.0f);
    EXPECT_EQ(world->GetInitRestLength(outside), 4.0f);
    EXPECT_EQ(world->GetInitRestLength(*pSecond), 7.0f);
}

// A spring pool made again with more records than the world started with still keeps, for its last
// record, the rest length that record was made with.
TEST_F(PhysicsRecords, ALargerSpringPoolKeepsTheRestLengthOfItsLastRecord)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(10, 0);
    ASSERT_EQ(world->m_SpringPool.Init(kSpringPoolSize + 1, 1), 1);
    // Takes the first kSpringPoolSize records as one run, so the next spring lands at index
    // kSpringPoolSize, one past the last index of the original pool.
    ASSERT_NE(world->m_SpringPool.Allocate(kSpringPoolSize), nullptr);
    CBallSpring* pLast = world->CreateSpring(a, b, 6.0f, 100.0f, 1.0f);
    ASSERT_EQ(pLast, world->m_SpringPool.GetData() + kSpringPoolSize);
    pLast->m_fRestLength = 8.0f;
    EXPECT_EQ(world->GetInitRestLength(*pLast), 6.0f);
}

// The caps are 500000 for stiffness and 5000 for damping, applied by AddSpring and not by
// CreateSpring. The cases lie above, below and exactly on them.
TEST_F(PhysicsRecords, AddSpringCapsStiffnessAndDamping)
{
    const CapCase cases[] = {{800000.0f, 10000.0f, 500000.0f, 5000.0f},
                             {200.0f, 3.0f, 200.0f, 3.0f},
                             {500000.0f, 5000.0f, 500000.0f, 5000.0f}};
    for (const CapCase& c : cases)
    {
        CBallSpring* pSpring = world->CreateSpring(Ball(0, 0), Ball(1, 0), 1.0f, c.fK, c.fD);
        EXPECT_EQ(pSpring->m_fK, c.fK) << "no cap before registration";
        world->AddSpring(pSpring);
        EXPECT_EQ(pSpring->m_fK, c.fExpectedK);
        EXPECT_EQ(pSpring->m_fD, c.fExpectedD);
    }
}

TEST_F(PhysicsRecords, RegistrationAppendsToBallListsAndSolverLists)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(10, 0);
    CBasicBall* c = Ball(0, 10);
    CBallSpring* pSpring = world->CreateSpring(a, b, 10.0f, 1.0f, 0.0f);
    world->AddSpring(pSpring);
    CBallAreaElement* pElement = world->CreateAreaElement(a, b, c, 5.0f, 1.0f);
    world->AddAreaElement(pElement);

    ASSERT_EQ(world->m_Springs.GetSize(), 1);
    EXPECT_EQ(world->m_Springs[0], pSpring);
    EXPECT_EQ(a->m_Springs[0], pSpring);
    EXPECT_EQ(b->m_Springs[0], pSpring);
    EXPECT_EQ(c->m_Springs.GetSize(), 0);
    for (CBasicBall* pBall : {a, b, c})
        EXPECT_EQ(pBall->m_Elements[0], pElement);
    // Half the cross product of the edges from a: (10 * 10 - 0 * 0) / 2 = 50, positive because a,
    // b, c run counter-clockwise.
    EXPECT_EQ(pElement->m_fRestArea, 50.0f);
    EXPECT_EQ(pElement->m_fArea, 50.0f);

    // Unlike RemoveSpringAt, this also gives the record back to the pool, hence the used count of
    // 0 and the default values below.
    world->RemoveSpring(pSpring);
    world->RemoveAreaElement(pElement);
    EXPECT_EQ(world->m_Springs.GetSize(), 0);
    EXPECT_EQ(world->m_Elements.GetSize(), 0);
    EXPECT_EQ(a->m_Springs.GetSize(), 0);
    EXPECT_EQ(c->m_Elements.GetSize(), 0);
    EXPECT_EQ(world->m_SpringPool.GetUsedCount(), 0);
    EXPECT_EQ(world->m_ElementPool.GetUsedCount(), 0);
    EXPECT_EQ(pSpring->m_fRestLength, FLT_MAX) << "a returned record is back in its pool state";
    EXPECT_EQ(world->GetInitRestLength(*pSpring), FLT_MAX);
}

// Removal by solver-list index takes the record out of its balls' lists and the solver list (the entries
// of its colour and of the colours after it close the gap) and leaves the record to the caller; a bad
// index changes nothing.
TEST_F(PhysicsRecords, RemovalAtAnIndexUnlinksTheRecordWithoutFreeingIt)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(10, 0);
    CBasicBall* c = Ball(0, 10);
    CBasicBall* d = Ball(10, 10);
    CBallSpring* springs[] = {world->CreateSpring(a, b, 10.0f, 1.0f, 0.0f),
                              world->CreateSpring(b, c, 14.0f, 1.0f, 0.0f),
                              world->CreateSpring(c, d, 10.0f, 1.0f, 0.0f)};
    for (CBallSpring* pSpring : springs)
        world->AddSpring(pSpring);
    CBallAreaElement* elements[] = {world->CreateAreaElement(a, b, c, 1.0f, 0.0f),
                                    world->CreateAreaElement(b, d, c, 1.0f, 0.0f)};
    for (CBallAreaElement* pElement : elements)
        world->AddAreaElement(pElement);

    // Three springs make 0 to 2 the valid indices, so 3 is the first one past the end.
    for (int nBad : {-1, 3, 1000})
        EXPECT_EQ(nullptr, world->RemoveSpringAt(nBad));
    for (int nBad : {-1, 2})
        EXPECT_EQ(nullptr, world->RemoveAreaElementAt(nBad));
    EXPECT_EQ(3, world->m_Springs.GetSize());
    EXPECT_EQ(2, world->m_Elements.GetSize());

    // The first and third springs share no ball and so share a colour, while the second touches
    // both and needs another. The list is therefore [0, 2, 1] by creation order, and removing
    // index 0 leaves [2, 1].
    EXPECT_EQ(springs[0], world->RemoveSpringAt(0));
    ASSERT_EQ(2, world->m_Springs.GetSize());
    EXPECT_EQ(springs[2], world->m_Springs[0]) << "the last entry of the first colour fills the gap";
    EXPECT_EQ(springs[1], world->m_Springs[1]);
    EXPECT_EQ(0, a->m_Springs.GetSize());
    ASSERT_EQ(1, b->m_Springs.GetSize());
    EXPECT_EQ(springs[1], b->m_Springs[0]);
    EXPECT_EQ(3, world->m_SpringPool.GetUsedCount()) << "the record is the caller's to give back";
    // The unlinked record keeps its ball pointers.
    EXPECT_EQ(a, springs[0]->m_pBall0);

    // The two elements share b and c, so they have different colours; the second colour's entry
    // moves down to index 0.
    EXPECT_EQ(elements[0], world->RemoveAreaElementAt(0));
    ASSERT_EQ(1, world->m_Elements.GetSize());
    EXPECT_EQ(elements[1], world->m_Elements[0]);
    EXPECT_EQ(0, a->m_Elements.GetSize());
    for (CBasicBall* pBall : {b, c})
    {
        ASSERT_EQ(1, pBall->m_Elements.GetSize());
        EXPECT_EQ(elements[1], pBall->m_Elements[0]);
    }
    EXPECT_EQ(2, world->m_ElementPool.GetUsedCount());
}

// Swapping two corners flips the sign: (0 * 0 - 10 * 10) / 2 = -50. The sign must survive in both
// rest area and current area, since a lost sign would make their difference 100 and produce a
// force at rest.
TEST_F(PhysicsRecords, ClockwiseElementHasNegativeRestArea)
{
    CBallAreaElement* pElement =
        world->CreateAreaElement(Ball(0, 0), Ball(0, 10), Ball(10, 0), 1000.0f, 0.0f);
    world->AddAreaElement(pElement);
    EXPECT_EQ(pElement->m_fRestArea, -50.0f);
    world->SolveAreaElements(0, 1);
    EXPECT_EQ(pElement->m_fArea, -50.0f);
    EXPECT_EQ(pElement->m_pBall0->m_vForce, D3DXVECTOR2()) << "at its rest area the element pushes nothing";
}

TEST_F(PhysicsRecords, AllocatingMoreBallsThanTheWholePoolYieldsNull)
{
    // One ball too many is refused outright, and the full-size request below succeeds only if the
    // pool is still one unbroken run.
    EXPECT_EQ(world->AllocateBalls(kBallPoolSize + 1), nullptr);
    EXPECT_EQ(world->m_BallPool.GetUsedCount(), 0);
    EXPECT_NE(world->AllocateBalls(kBallPoolSize), nullptr);
}

TEST_F(PhysicsRecords, ARunLongerThanWhatIsLeftIsRefusedAndChangesNothing)
{
    CBasicBall* pFirst = world->AllocateBalls(kBallPoolSize - 10);
    ASSERT_NE(pFirst, nullptr);
    const auto runsBefore = RunsOf(world->m_BallPool);

    // Ten records are left, so eleven is the smallest request that must fail.
    EXPECT_EQ(world->AllocateBalls(11), nullptr);
    EXPECT_EQ(RunsOf(world->m_BallPool), runsBefore);
    EXPECT_EQ(world->m_BallPool.GetUsedCount(), kBallPoolSize - 10);

    CBasicBall* pRest = world->AllocateBalls(10);
    // The remaining ten lie directly behind the first run, which uses up the pool, so CreateBall
    // has nothing left to take.
    ASSERT_EQ(pRest, pFirst + (kBallPoolSize - 10));
    EXPECT_EQ(world->CreateBall(D3DXVECTOR2(), 1.0f, 1.0f), nullptr);
}

TEST_F(PhysicsRecords, ExhaustedSpringAndElementPoolsRefuseCreation)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(1, 0);
    CBasicBall* c = Ball(0, 1);
    // Allocating straight from the pools fills them in one call each, without making or linking
    // any springs or elements.
    ASSERT_NE(world->m_SpringPool.Allocate(kSpringPoolSize), nullptr);
    ASSERT_NE(world->m_ElementPool.Allocate(kElementPoolSize), nullptr);
    const auto springRuns = RunsOf(world->m_SpringPool);
    const auto elementRuns = RunsOf(world->m_ElementPool);

    EXPECT_EQ(world->CreateSpring(a, b, 1.0f, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(world->CreateAreaElement(a, b, c, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(RunsOf(world->m_SpringPool), springRuns);
    EXPECT_EQ(RunsOf(world->m_ElementPool), elementRuns);
}

// The linked list keeps its order, so b becomes the head, while the arrays fill the gap from the
// end: [a, b, c] becomes [c, b]. Code that walks one must not assume the order of the other.
TEST_F(PhysicsRecords, BallRegistrationKeepsListAndArraysInStep)
{
    CBasicBall* a = Ball(0, 0);
    CBasicBall* b = Ball(1, 0);
    CBasicBall* c = Ball(2, 0);
    for (CBasicBall* pBall : {a, b, c})
        world->AddBall(pBall);
    EXPECT_EQ(world->m_BallList.GetCount(), 3);
    EXPECT_EQ(a->m_pListNode, world->m_BallList.GetHead());

    EXPECT_EQ(world->RemoveBall(a), 1);
    EXPECT_EQ(a->m_pListNode, nullptr);
    EXPECT_EQ(world->m_BallList.GetHead()->value, b);
    ASSERT_EQ(world->m_Balls.GetSize(), 2);
    EXPECT_EQ(world->m_Balls[0], c) << "the last ball moves into the gap";
    EXPECT_EQ(world->m_Balls2[0], c);
    EXPECT_EQ(world->RemoveBall(a), 0) << "a second removal finds nothing";
    EXPECT_EQ(world->m_BallList.GetCount(), 2);
}

TEST_F(PhysicsRecords, UnstickStampsTheTimeAndCountsOffTheBindingOnce)
{
    CTestPhysicsHost host;
    host.fSceneTime = 12.5f;
    CBasicBall* pBall = Ball(0, 0);
    // Made-up addresses that serve only as identities: nothing reached by this test may
    // dereference them.
    auto* pPowder = reinterpret_cast<CPowderBall*>(0x1000);
    pBall->m_pPowder = pPowder;
    CLineObject* pLine = reinterpret_cast<CLineObject*>(0x2000);
    pBall->m_pStickyLine = pLine;

    pBall->Unstick(host);
    EXPECT_EQ(pBall->m_pStickyLine, nullptr);
    EXPECT_EQ(pBall->m_fStickyTime, 12.5f);
    ASSERT_EQ(host.unstuck.size(), 1u);
    EXPECT_EQ(host.unstuck[0], pPowder);

    // The clock moves on so that a second stamp would be noticed: the time must stay at 12.5, not
    // become 20.
    host.fSceneTime = 20.0f;
    pBall->Unstick(host);
    EXPECT_EQ(host.unstuck.size(), 1u) << "a free ball has no binding to count off";
    EXPECT_EQ(pBall->m_fStickyTime, 12.5f);
}

} // namespace
