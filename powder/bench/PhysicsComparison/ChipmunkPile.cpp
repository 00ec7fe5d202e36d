// The workload in Chipmunk2D: one circle body per ball, a damped spring per spring, static segment
// shapes, and the space's spatial hash for the broad phase. Balls of one bar share a shape group, so
// they do not collide with each other. Default solver iterations (10); bodies never sleep.
#include "powder/bench/PhysicsComparison/PileEngines.h"

#include <chipmunk/chipmunk.h>

namespace
{

// The hash's cell is a ball's diameter; its table holds a few entries per shape.
constexpr cpFloat kHashCell = 2.0 * static_cast<cpFloat>(TPileWorkload::kBallRadius);
constexpr int kHashEntriesPerShape = 4;

cpVect ToChipmunk(const TPileVec& v)
{
    return cpv(static_cast<cpFloat>(v.x), static_cast<cpFloat>(v.y));
}

// Owns the space and everything put into it. m_Bodies holds one body per ball in workload order,
// so a ball's index in the workload is its index here; the springs and ReadPositions both rely on
// that.
class ChipmunkPile final : public IPileEngine
{
public:
    // Balls must be added before springs, because AddSprings looks up its two ends in m_Bodies by
    // ball index.
    explicit ChipmunkPile(const TPileWorkload& work) : m_pSpace(cpSpaceNew())
    {
        cpSpaceSetGravity(m_pSpace, cpv(0.0, -static_cast<cpFloat>(TPileWorkload::kGravity)));
        cpSpaceUseSpatialHash(m_pSpace, kHashCell,
                              kHashEntriesPerShape *
                                  static_cast<int>(work.balls.size() + work.segments.size()));
        AddSegments(work);
        AddBalls(work);
        AddSprings(work);
    }

    ~ChipmunkPile() override
    {
        // Freeing the space leaves its bodies, shapes and constraints to their owner.
        cpSpaceFree(m_pSpace);
        // Constraints go first, then shapes, then bodies, so that nothing is freed while an object
        // still pointing to it remains.
        for (cpConstraint* pSpring : m_Springs)
            cpConstraintFree(pSpring);
        for (cpShape* pShape : m_Shapes)
            cpShapeFree(pShape);
        for (cpBody* pBody : m_Bodies)
            cpBodyFree(pBody);
    }

    // A copy would hold the same raw pointers and free them a second time.
    ChipmunkPile(const ChipmunkPile&) = delete;
    ChipmunkPile& operator=(const ChipmunkPile&) = delete;

    void Step() override { cpSpaceStep(m_pSpace, static_cast<cpFloat>(TPileWorkload::kStepTime)); }

    void ReadPositions(std::vector<TPileVec>& positions) override
    {
        positions.resize(m_Bodies.size());
        for (std::size_t i = 0; i < m_Bodies.size(); ++i)
        {
            const cpVect p = cpBodyGetPosition(m_Bodies[i]);
            positions[i] = {static_cast<float>(p.x), static_cast<float>(p.y)};
        }
    }

private:
    void AddSegments(const TPileWorkload& work)
    {
        // The static body belongs to the space, so it is not put into m_Bodies: that would shift
        // the ball indices and free it twice.
        cpBody* pStatic = cpSpaceGetStaticBody(m_pSpace);
        for (const TPileSegment& s : work.segments)
        {
            cpShape* pShape = cpSegmentShapeNew(pStatic, ToChipmunk(s.from), ToChipmunk(s.to),
                                                static_cast<cpFloat>(s.fRadius));
            cpShapeSetFriction(pShape, static_cast<cpFloat>(TPileWorkload::kFriction));
            m_Shapes.push_back(cpSpaceAddShape(m_pSpace, pShape));
        }
    }

    void AddBalls(const TPileWorkload& work)
    {
        for (const TPileBall& ball : work.balls)
        {
            const cpFloat fMass = static_cast<cpFloat>(ball.fMass);
            const cpFloat fRadius = static_cast<cpFloat>(ball.fRadius);
            // An inner radius of 0 makes the ball a solid disc, with moment m r^2 / 2: mass 2 and
            // radius 3 give 9.
            cpBody* pBody =
                cpSpaceAddBody(m_pSpace, cpBodyNew(fMass, cpMomentForCircle(fMass, 0.0, fRadius, cpvzero)));
            // The position is set before the shape is added, so the shape enters the space's
            // spatial index at the ball's place and not at the origin.
            cpBodySetPosition(pBody, ToChipmunk(ball.pos));
            cpShape* pShape = cpSpaceAddShape(m_pSpace, cpCircleShapeNew(pBody, fRadius, cpvzero));
            cpShapeSetFriction(pShape, static_cast<cpFloat>(TPileWorkload::kFriction));
            // Group 0 means no group in Chipmunk, so the numbering starts at 1; without the added
            // one, the balls of bar 0 would collide with each other.
            const cpGroup group = static_cast<cpGroup>(ball.nBody) + 1;
            cpShapeSetFilter(pShape, cpShapeFilterNew(group, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
            m_Bodies.push_back(pBody);
            m_Shapes.push_back(pShape);
        }
    }

    void AddSprings(const TPileWorkload& work)
    {
        for (const TPileSpring& s : work.springs)
        {
            // Both anchors are the body centres, so a spring pulls along the line between two
            // balls and puts no torque on either.
            cpConstraint* pSpring = cpDampedSpringNew(m_Bodies[static_cast<std::size_t>(s.nBall0)],
                                                      m_Bodies[static_cast<std::size_t>(s.nBall1)], cpvzero,
                                                      cpvzero, static_cast<cpFloat>(s.fRestLength),
                                                      static_cast<cpFloat>(s.fK), static_cast<cpFloat>(s.fD));
            m_Springs.push_back(cpSpaceAddConstraint(m_pSpace, pSpring));
        }
    }

    cpSpace* m_pSpace;
    std::vector<cpBody*> m_Bodies;
    std::vector<cpShape*> m_Shapes;
    std::vector<cpConstraint*> m_Springs;
};

} // namespace

// Building reports no failure here; the error parameter is kept so that the signature fits the
// table of engine makers.
std::unique_ptr<IPileEngine> MakeChipmunkPile(const TPileWorkload& work, std::string& /*error*/)
{
    return std::make_unique<ChipmunkPile>(work);
}
