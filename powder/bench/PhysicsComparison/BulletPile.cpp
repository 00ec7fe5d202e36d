// The workload in Bullet's soft bodies: one btSoftBody per bar with a node per ball and a link per
// spring, the segments as static boxes of the segment's thickness, all in a btSoftRigidDynamicsWorld.
// Nodes meet the boxes through the signed-distance rigid contacts, with the ball radius as the body's
// collision margin. Bullet has no contacts between bodies made of links alone (its soft-soft contacts
// need faces or clusters), so the bars of a pile pass through each other: the benchmark says so.
//
// Links are position constraints with a stiffness in [0, 1], not a spring constant: each spring's K
// becomes the share of the stretch one link pass removes, w K dt^2 / (1 + w K dt^2) with w the pair's
// summed inverse mass, the share a compliant position constraint of stiffness K removes in one step.
// D has no counterpart on links and is dropped. One position iteration (Bullet's default).
#include "powder/bench/PhysicsComparison/PileEngines.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{

// Half the depth of the segment boxes: nodes stay at z = 0, well inside.
constexpr btScalar kBoxHalfDepth = 10.0f;

btVector3 ToBullet(const TPileVec& v)
{
    return btVector3(v.x, v.y, 0.0f);
}

float LinkStiffness(const TPileWorkload& work, const TPileSpring& s)
{
    const float w = 1.0f / work.balls[static_cast<std::size_t>(s.nBall0)].fMass +
                    1.0f / work.balls[static_cast<std::size_t>(s.nBall1)].fMass;
    const float fScaled = w * s.fK * TPileWorkload::kStepTime * TPileWorkload::kStepTime;
    return fScaled / (1.0f + fScaled);
}

class BulletPile final : public IPileEngine
{
public:
    explicit BulletPile(const TPileWorkload& work)
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        const btVector3 gravity(0.0f, -TPileWorkload::kGravity, 0.0f);
        m_World.setGravity(gravity);
        btSoftBodyWorldInfo& info = m_World.getWorldInfo();
        info.m_gravity = gravity;
        info.air_density = 0.0f;
        info.m_sparsesdf.Initialize();
        AddSegments(work);
        AddBodies(work);
    }

    ~BulletPile() override
    {
        for (btSoftBody* pBody : m_SoftBodies)
        {
            m_World.removeSoftBody(pBody);
            delete pBody;
        }
        for (std::size_t i = 0; i < m_Segments.size(); ++i)
        {
            m_World.removeRigidBody(m_Segments[i]);
            delete m_Segments[i];
            delete m_SegmentShapes[i];
        }
    }

    BulletPile(const BulletPile&) = delete;
    BulletPile& operator=(const BulletPile&) = delete;

    void Step() override { m_World.stepSimulation(TPileWorkload::kStepTime, 0); }

    void ReadPositions(std::vector<TPileVec>& positions) override
    {
        positions.clear();
        for (const btSoftBody* pBody : m_SoftBodies)
        {
            for (int i = 0; i < pBody->m_nodes.size(); ++i)
                positions.push_back({pBody->m_nodes[i].m_x.x(), pBody->m_nodes[i].m_x.y()});
        }
    }

private:
    void AddSegments(const TPileWorkload& work)
    {
        for (const TPileSegment& s : work.segments)
        {
            const float dx = s.to.x - s.from.x;
            const float dy = s.to.y - s.from.y;
            auto* pShape =
                new btBoxShape(btVector3(0.5f * std::sqrt(dx * dx + dy * dy), s.fRadius, kBoxHalfDepth));
            btTransform place(btQuaternion(btVector3(0.0f, 0.0f, 1.0f), std::atan2(dy, dx)),
                              btVector3(0.5f * (s.from.x + s.to.x), 0.5f * (s.from.y + s.to.y), 0.0f));
            btRigidBody::btRigidBodyConstructionInfo build(0.0f, nullptr, pShape);
            build.m_startWorldTransform = place;
            build.m_friction = TPileWorkload::kFriction;
            auto* pBody = new btRigidBody(build);
            m_World.addRigidBody(pBody);
            m_Segments.push_back(pBody);
            m_SegmentShapes.push_back(pShape);
        }
    }

    void AddBodies(const TPileWorkload& work)
    {
        std::size_t nSpring = 0;
        for (const TPileBody& body : work.bodies)
        {
            std::vector<btVector3> nodes;
            std::vector<btScalar> masses;
            for (int i = body.nFirstBall; i < body.nFirstBall + body.nBallCount; ++i)
            {
                nodes.push_back(ToBullet(work.balls[static_cast<std::size_t>(i)].pos));
                masses.push_back(work.balls[static_cast<std::size_t>(i)].fMass);
            }
            auto* pBody =
                new btSoftBody(&m_World.getWorldInfo(), body.nBallCount, nodes.data(), masses.data());
            btSoftBody::Material* pMaterial = nullptr;
            // The springs of a body follow each other in the workload.
            for (; nSpring < work.springs.size() &&
                   work.springs[nSpring].nBall0 < body.nFirstBall + body.nBallCount;
                 ++nSpring)
            {
                const TPileSpring& s = work.springs[nSpring];
                const float fStiffness = LinkStiffness(work, s);
                if (!pMaterial || pMaterial->m_kLST != fStiffness)
                {
                    pMaterial = pBody->appendMaterial();
                    pMaterial->m_kLST = fStiffness;
                }
                pBody->appendLink(s.nBall0 - body.nFirstBall, s.nBall1 - body.nFirstBall, pMaterial);
                pBody->m_links[pBody->m_links.size() - 1].m_rl = s.fRestLength;
            }
            pBody->m_cfg.kDF = TPileWorkload::kFriction;
            pBody->getCollisionShape()->setMargin(
                work.balls[static_cast<std::size_t>(body.nFirstBall)].fRadius);
            pBody->updateConstants();
            m_World.addSoftBody(pBody);
            m_SoftBodies.push_back(pBody);
        }
    }

    btSoftBodyRigidBodyCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btSoftRigidDynamicsWorld m_World;
    std::vector<btSoftBody*> m_SoftBodies;
    std::vector<btRigidBody*> m_Segments;
    std::vector<btCollisionShape*> m_SegmentShapes;
};

} // namespace

std::unique_ptr<IPileEngine> MakeBulletPile(const TPileWorkload& work, std::string& /*error*/)
{
    return std::make_unique<BulletPile>(work);
}
